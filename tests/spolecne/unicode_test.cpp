/*
 * Checks the character classes, trimming, lower-casing and UTF-8 conversion on text beyond ASCII.
 * Trimming and lower-casing take bytes that may not be valid UTF-8 and must carry the invalid ones
 * through unchanged. decode_utf8 instead refuses the whole text when any part is malformed, so
 * callers have to handle an empty result.
 */
#include "spolecne/unicode.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(Unicode, PropertiesCoverMoreThanAscii)
{
    struct Case {
        char32_t c;
        bool white, alpha, numeric;
    };
    // The flags don't exclude each other: 0x2167 is both alphabetic and numeric. The last rows
    // belong to no class at all, up to the highest code point.
    const Case cases[] = {
        {U' ', true, false, false},
        {U'\t', true, false, false},
        {U'\n', true, false, false},
        {0x85, true, false, false},    // next line
        {0xA0, true, false, false},    // no-break space
        {0x3000, true, false, false},  // ideographic space
        {0x200B, false, false, false}, // zero width space is not White_Space
        {0xFEFF, false, false, false},
        {U'a', false, true, false},
        {U'Z', false, true, false},
        {0xE9, false, true, false},    // é
        {0x4E00, false, true, false},  // CJK ideograph inside a First/Last block
        {0xAC00, false, true, false},  // Hangul syllable
        {0x0345, false, true, false},  // combining ypogegrammeni is Other_Alphabetic
        {U'7', false, false, true},
        {0x0663, false, false, true},  // Arabic-Indic three
        {0x00BD, false, false, true},  // one half (No)
        {0x2167, false, true, true},   // Roman numeral eight (Nl, also Alphabetic)
        {U'_', false, false, false},
        {U'-', false, false, false},
        {0x1F600, false, false, false},
        {0x10FFFF, false, false, false},
    };
    for (const Case& c : cases) {
        // The cast prints the code point as a hex number, the form used in the table.
        EXPECT_EQ(is_white_space(c.c), c.white) << std::hex << static_cast<unsigned>(c.c);
        EXPECT_EQ(is_alphabetic(c.c), c.alpha) << std::hex << static_cast<unsigned>(c.c);
        EXPECT_EQ(is_numeric(c.c), c.numeric) << std::hex << static_cast<unsigned>(c.c);
    }
}

TEST(Unicode, TrimRemovesOnlyWhiteSpaceAtTheEnds)
{
    struct Case {
        std::string in, out;
    };
    // The second and third rows are all white space, the third partly in two- and three-byte
    // characters, and both must trim to nothing. White space inside the text stays.
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"\xE3\x80\x80\xC2\xA0 \t", ""},
        {" a b ", "a b"},
        {"\xC2\xA0Jm\xC3\xA9no\xE3\x80\x80", "Jm\xC3\xA9no"},
        {"\xE2\x80\x8B" "x", "\xE2\x80\x8B" "x"},
        {"x \xFF", "x \xFF"}, // an invalid byte is not white space
    };
    for (const Case& c : cases)
        EXPECT_EQ(trim_white_space(c.in), c.out) << c.in;
}

TEST(Unicode, LowerCaseUsesTheUnicodeMappings)
{
    struct Case {
        std::string in, out;
    };
    // The result can be longer than the input: the two bytes of 0x130 become a plain i and a
    // combining dot, three bytes. Sigma depends on its place, with one form at the end of a word
    // and another at its start. The last literal is split because B is a hex digit and would be
    // read as part of the escape.
    const Case cases[] = {
        {"C:\\Program Files\\Client.TXT", "c:\\program files\\client.txt"},
        {"\xC5\xBDLU\xC5\xA4OU\xC4\x8C", "\xC5\xBElu\xC5\xA5ou\xC4\x8D"},   // ŽLUŤOUČ
        {"\xD0\x96", "\xD0\xB6"},                                           // Ж
        {"\xC4\xB0", "i\xCC\x87"},                                          // İ
        {"\xCE\x9F\xCE\xA3", "\xCE\xBF\xCF\x82"},                           // ΟΣ: final sigma
        {"\xCE\xA3\xCE\x9F", "\xCF\x83\xCE\xBF"},                           // ΣΟ
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                           // Deseret capital long i
        {"A\xFF" "B", "a\xFF" "b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(to_lower(c.in), c.out) << c.in;
}

TEST(Unicode, DecodeRejectsMalformedUtf8)
{
    EXPECT_EQ(decode_utf8("a\xC3\xA9\xF0\x9F\x98\x80"), std::u32string({U'a', 0xE9, 0x1F600}));
    // In order: an overlong zero, a surrogate, a value above 0x10FFFF, a sequence cut short, a
    // continuation byte alone, and a lead byte followed by a plain character.
    for (std::string bad : {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80", "\xC3("})
        EXPECT_FALSE(decode_utf8(bad).has_value()) << bad;

    std::string out;
    // One character for each encoded length from one to four bytes. append_utf8 adds to the text
    // it is given, so all four end up in one string.
    for (char32_t c : {char32_t{0x24}, char32_t{0xA2}, char32_t{0x20AC}, char32_t{0x10348}})
        append_utf8(out, c);
    EXPECT_EQ(out, "$\xC2\xA2\xE2\x82\xAC\xF0\x90\x8D\x88");
}

} // namespace
} // namespace zv
