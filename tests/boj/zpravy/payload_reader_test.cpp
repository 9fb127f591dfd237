/*
 * Checks the low-level readers of a byte payload: varints, length-prefixed strings, "name:number"
 * text and fixed-width little-endian fields. Tables pair an input with its expected result, where
 * an empty optional stands for a refused read. The varint and cursor readers share one rule: a
 * failed read leaves the position where it was, so the caller can try something else from there.
 */
#include "boj/zpravy/payload_reader.hpp"

#include "podpora/payload_builder.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zv {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct VarintCase {
    const char* name;
    Bytes bytes;
    std::size_t start;
    std::optional<std::uint64_t> value;
    std::size_t end; // position afterwards (unchanged on failure)
};

TEST(ReadVarint, Table)
{
    // Seven bits per byte, lowest group first: AC 02 is 44 + 2 * 128 = 300. Nine bytes hold 63
    // bits, so the tenth has room for one more; 0x02 there adds nothing and the value stays 2^63 -
    // 1.
    const std::vector<VarintCase> cases = {
        {"zero", {0x00}, 0, 0, 1},
        {"one byte max", {0x7F}, 0, 127, 1},
        {"two bytes", {0x80, 0x01}, 0, 128, 2},
        {"2^63", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, 0, 1ULL << 63, 10},
        {"2^64-1", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 0, ~0ULL, 10},
        {"tenth byte keeps only bit 0", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}, 0,
         0x7FFF'FFFF'FFFF'FFFFULL, 10},
        {"eleven bytes", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, 0, std::nullopt, 0},
        {"continuation at the end", {0x05, 0x80}, 1, std::nullopt, 1},
        {"position at the end", {0x05}, 1, std::nullopt, 1},
        {"position past the end", {0x05}, 7, std::nullopt, 7},
        {"empty", {}, 0, std::nullopt, 0},
        {"reads from the middle", {0xFF, 0xAC, 0x02, 0x09}, 1, 300, 3},
    };
    for (const auto& c : cases) {
        std::size_t pos = c.start;
        EXPECT_EQ(read_varint(c.bytes, pos), c.value) << c.name;
        EXPECT_EQ(pos, c.end) << c.name;
    }
}

// The values around each power of two cover the places where the encoding grows: 127 takes one
// byte, 128 and 129 take two. A cut encoding fails because its last remaining byte still has the
// continuation bit set.
TEST(ReadVarint, RoundTripsEncodedValuesAtEveryWidth)
{
    for (unsigned bits = 0; bits < 64; ++bits) {
        for (std::uint64_t v : {(1ULL << bits) - 1, 1ULL << bits, (1ULL << bits) + 1}) {
            const Bytes bytes = test::encode_varint(v);
            std::size_t pos = 0;
            ASSERT_EQ(read_varint(bytes, pos), v) << v;
            EXPECT_EQ(pos, bytes.size());
            // Every truncation fails and leaves the position alone.
            for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
                Bytes shorter(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
                std::size_t p = 0;
                EXPECT_FALSE(read_varint(shorter, p)) << v << " cut " << cut;
                EXPECT_EQ(p, 0u);
            }
        }
    }
}

struct ShortStringCase {
    const char* name;
    Bytes bytes;
    std::optional<std::string> text;
};

TEST(ReadShortString, Table)
{
    // The length counts bytes, not characters, so one Hangul syllable has length 3. Control
    // characters other than the line feed refuse the whole string, and so does malformed UTF-8:
    // 0x28 cannot continue 0xC3, and C0 AF spells "/" in two bytes.
    const std::vector<ShortStringCase> cases = {
        {"plain", {3, 'a', 'b', 'c', 'x'}, "abc"},
        {"length reaches the end exactly", {2, 'h', 'i'}, "hi"},
        {"length one past the end", {3, 'h', 'i'}, std::nullopt},
        {"length zero", {0, 'a'}, std::nullopt},
        {"line feed allowed", {3, 'a', '\n', 'b'}, "a\nb"},
        {"tab rejected", {3, 'a', '\t', 'b'}, std::nullopt},
        {"DEL rejected", {1, 0x7F}, std::nullopt},
        {"U+0085 rejected", {2, 0xC2, 0x85}, std::nullopt},
        {"U+00A0 allowed", {2, 0xC2, 0xA0}, "\xC2\xA0"},
        {"invalid UTF-8", {2, 0xC3, 0x28}, std::nullopt},
        {"overlong UTF-8", {2, 0xC0, 0xAF}, std::nullopt},
        {"Hangul", {3, 0xEA, 0xB0, 0x80}, "\xEA\xB0\x80"},
        {"empty payload", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = read_short_string(c.bytes, 0);
        ASSERT_EQ(got.has_value(), c.text.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(got->first, *c.text) << c.name;
            // The length byte plus the text. Since the rows start at offset 0, this is both the
            // end position and the number of bytes read.
            EXPECT_EQ(got->second, 1 + c.text->size()) << c.name;
        }
    }
    EXPECT_FALSE(read_short_string(Bytes{1, 'a'}, 2));
}

TEST(ParseU16Text, Table)
{
    struct Case {
        std::string text;
        std::string name;
        std::optional<std::uint16_t> server;
    };
    // The text is split at the first colon, so "A:B:3" leaves "B:3", which is no number. A bad
    // number loses the server but keeps the name; one plus sign and leading zeros are fine.
    const std::vector<Case> cases = {
        {"Nick:65535", "Nick", 65535}, {"Nick:65536", "Nick", std::nullopt}, {"Nick", "Nick", std::nullopt},
        {":12", "", 12},               {"A:B:3", "A", std::nullopt},        {"Nick:+7", "Nick", 7},
        {"Nick:-7", "Nick", std::nullopt}, {"Nick:", "Nick", std::nullopt}, {"Nick:+", "Nick", std::nullopt},
        {"Nick:++7", "Nick", std::nullopt}, {"Nick:007", "Nick", 7},       {"Nick:99999999999", "Nick", std::nullopt},
        {"Nick:1 ", "Nick", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = parse_u16_text(c.text);
        EXPECT_EQ(got.name, c.name) << c.text;
        EXPECT_EQ(got.server, c.server) << c.text;
    }
}

// The payload has 2 + 4 + 1 = 7 bytes. Larger reads are tried at positions 2 and 6 and fail, and
// the smaller reads after them still find their fields.
TEST(PayloadCursor, FixedFieldsStopAtTheEndWithoutMoving)
{
    const Bytes bytes = test::PayloadBuilder{}.u16le(0x1234).u32le(0xA1B2C3D4).u8(9).build();
    PayloadCursor c(bytes);
    EXPECT_EQ(c.read_u16_le(), 0x1234);
    EXPECT_FALSE(c.read_u64_le());
    EXPECT_EQ(c.position(), 2u);
    EXPECT_EQ(c.read_u32_le(), 0xA1B2C3D4u);
    EXPECT_FALSE(c.read_u16_le());
    EXPECT_FALSE(c.skip(2));
    EXPECT_EQ(c.read_u8(), 9);
    EXPECT_FALSE(c.read_u8());
    EXPECT_EQ(c.remaining(), 0u);
    EXPECT_FALSE(u32_at(bytes, 4));
    // Adding the field's 4 bytes to this offset would wrap to 3 and look in range.
    EXPECT_FALSE(u32_at(bytes, ~std::size_t{0}));
    EXPECT_EQ(f32_at(test::PayloadBuilder{}.f32le(1.5f).build(), 0), 1.5f);
}

} // namespace
} // namespace zv
