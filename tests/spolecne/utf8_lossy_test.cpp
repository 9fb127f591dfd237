/*
 * Feeds literal byte strings to the UTF-8 helpers and compares whole results. Each table row is
 * checked from three sides: the repaired text, the validity verdict on the input, and the validity
 * of the repaired text. The white-space test then covers splitting and trimming.
 */
#include "spolecne/utf8.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

const std::string fffd = "\xEF\xBF\xBD";

TEST(Utf8Text, LossyReplacesEachMaximalIllFormedPart)
{
    struct Case {
        std::string in;
        std::string out;
    };
    // A sequence cut off after a good start is one part, so E2 82 gives one U+FFFD. ED can't be
    // followed by A0, so ED A0 80 falls apart into three.
    const std::vector<Case> cases = {
        {"plain ASCII", "plain ASCII"},
        {"Händler 상인 😀", "Händler 상인 😀"},
        {"a\x80" "b", "a" + fffd + "b"},
        {"\xC3", fffd},
        {"\xE2\x82", fffd},
        {"\xE2\x82" "x", fffd + "x"},
        {"\xF0\x9F\x98", fffd},
        {"\xC0\xAF", fffd + fffd},
        {"\xED\xA0\x80", fffd + fffd + fffd},
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"\xFF\xFE", fffd + fffd},
        {std::string("nul\0ok", 6), std::string("nul\0ok", 6)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8_lossy(c.in), c.out) << c.in;
        // Repair must leave valid text alone, so an unchanged row is also a valid one.
        EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out) << c.in;
        EXPECT_TRUE(is_valid_utf8(utf8_lossy(c.in))) << c.in;
    }
}

TEST(Utf8Text, WhiteSpaceIsUnicodeWhiteSpace)
{
    auto pieces = split_unicode_whitespace("  a\tb\u00A0c\u3000\u2003d\n ");
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0], "a");
    EXPECT_EQ(pieces[1], "b");
    EXPECT_EQ(pieces[2], "c");
    EXPECT_EQ(pieces[3], "d");
    EXPECT_TRUE(split_unicode_whitespace(" \t ").empty());
    // A zero-width space is no white space.
    EXPECT_EQ(split_unicode_whitespace("a\u200Bb").size(), 1u);

    EXPECT_EQ(trim_unicode_whitespace("\u00A0 name\u3000"), "name");
    EXPECT_EQ(trim_unicode_whitespace("a b"), "a b");
    EXPECT_EQ(trim_unicode_whitespace(" \u2028 "), "");
    EXPECT_EQ(trim_unicode_whitespace(""), "");
}

} // namespace
} // namespace zv
