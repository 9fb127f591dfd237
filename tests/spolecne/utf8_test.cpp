/*
 * Pins down the text helpers for both encodings: repair and validation of UTF-8, the length a
 * UTF-8 text would have in UTF-16 units, validation of UTF-16, and white-space handling. The tests
 * share no state; the two larger ones run a table whose rows stand on their own.
 */
#include "spolecne/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zv {
namespace {

const std::string fffd = "\xEF\xBF\xBD";

TEST(Utf8, LossyDecodingReplacesEachMaximalInvalidPart)
{
    struct Case {
        const char* why;
        std::string in;
        std::string out;
    };
    // The number of marks shows where decoding resumes. E0 80 80 gives three, as 80 can't follow
    // E0 and each byte then fails alone, while F0 9F 90 is a good start that merely ends early and
    // gives one.
    const Case cases[] = {
        {"ASCII and valid multi-byte stay", "a\u010d\u20ac\U0001F40E", "a\u010d\u20ac\U0001F40E"},
        {"lone continuation byte", "a\x80z", "a" + fffd + "z"},
        {"overlong two-byte form", "\xC0\x80", fffd + fffd},
        {"overlong three-byte form", "\xE0\x80\x80", fffd + fffd + fffd},
        {"UTF-16 surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
        {"above U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"truncated three-byte sequence is one part", "\xE2\x82z", fffd + "z"},
        {"truncated four-byte sequence at the end", "a\xF0\x9F\x90", "a" + fffd},
        {"bytes that never start a sequence", "\xFE\xFF", fffd + fffd},
        {"NUL is valid", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_lossy(c.in), c.out) << c.why;
        EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out) << c.why;
    }
}

TEST(Utf8, Utf16LengthCountsSurrogatePairsTwice)
{
    EXPECT_EQ(utf16_length(""), 0u);
    EXPECT_EQ(utf16_length("abc"), 3u);
    EXPECT_EQ(utf16_length("\u010d\u20ac"), 2u);
    // Both characters lie above U+FFFF and take two units each, U+10000 being the lowest that
    // does.
    EXPECT_EQ(utf16_length("\U0001F40E\U00010000"), 4u);
    // Invalid input is counted as if repaired: one unit for the letter and one for each of the two
    // bad bytes.
    EXPECT_EQ(utf16_length("a\xFF\xFE"), 3u);
}

TEST(Utf16, AnUnpairedSurrogateAnywhereIsInvalid)
{
    struct Case {
        std::u16string units;
        bool valid;
    };
    // Surrogates are added as single units through char16_t. The last row holds both halves in the
    // wrong order, low before high, so neither has a partner.
    const Case cases[] = {
        {u"", true},
        {u"boj-1.pcap", true},
        {u"boj-\U0001F600.pcap", true},
        {std::u16string(u"boj-") + char16_t(0xD83D) + u".pcap", false},
        {std::u16string(u"boj-") + char16_t(0xDE00) + u".pcap", false},
        {std::u16string(u"boj-1") + char16_t(0xD83D), false},
        {std::u16string(1, char16_t(0xDE00)) + char16_t(0xD83D), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_valid_utf16(c.units), c.valid) << c.units.size();
}

TEST(Utf8, WhiteSpaceSplitAndTrim)
{
    auto words = split_unicode_whitespace(" \ta\u2003b\u3000\u3000c\u0085");
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0], "a");
    EXPECT_EQ(words[1], "b");
    EXPECT_EQ(words[2], "c");
    // U+200B (zero width space) is not White_Space.
    EXPECT_EQ(split_unicode_whitespace("a\u200Bb").size(), 1u);

    EXPECT_EQ(trim_unicode_whitespace("\u00a0 x y \u2029"), "x y");
    EXPECT_EQ(trim_unicode_whitespace(" \t "), "");
}

} // namespace
} // namespace zv
