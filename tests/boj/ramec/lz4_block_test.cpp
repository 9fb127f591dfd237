#include "boj/ramec/lz4_block.hpp"

#include "podpora/game_frame_builder.hpp"

#include <gtest/gtest.h>
#include <lz4.h>

#include <random>
#include <string>

namespace zv {
namespace {

using test::Bytes;
using test::Lz4BlockWriter;

std::optional<Bytes> decode(const Bytes& block, std::size_t capacity)
{
    Bytes out(capacity);
    const auto n = decode_lz4_block(block, out);
    if (!n)
        return std::nullopt;
    out.resize(*n);
    return out;
}

Bytes sample(const std::string& kind, std::size_t n, std::mt19937& rng)
{
    Bytes b(n);
    std::uniform_int_distribution<int> byte(0, 255), small(0, 3);
    for (std::size_t i = 0; i < n; ++i) {
        if (kind == "random")
            b[i] = static_cast<std::uint8_t>(byte(rng));
        else if (kind == "zeros")
            b[i] = 0;
        else if (kind == "few symbols")
            b[i] = static_cast<std::uint8_t>(small(rng));
        else if (kind == "period 3")
            b[i] = static_cast<std::uint8_t>(i % 3);
        else // text-like with repeats at many distances
            b[i] = static_cast<std::uint8_t>("combat frame payload "[(i * 7 + i / 97) % 21]);
    }
    return b;
}

TEST(Lz4Block, DecodesWhatLiblz4Compresses)
{
    std::mt19937 rng(5);
    for (const std::string kind : {"random", "zeros", "few symbols", "period 3", "text"}) {
        for (std::size_t n : {1u, 4u, 15u, 16u, 19u, 64u, 255u, 270u, 4096u, 65536u, 300'000u}) {
            const Bytes data = sample(kind, n, rng);
            const Bytes block = test::lz4_compress(data);
            EXPECT_EQ(decode(block, n), data) << kind << " " << n;
            // More room than needed is fine; the count tells what was produced.
            EXPECT_EQ(decode(block, n + 100), data) << kind << " " << n;
            if (n > 1) {
                EXPECT_EQ(decode(block, n - 1), std::nullopt) << kind << " " << n;
            }
        }
    }
}

TEST(Lz4Block, HandMadeBlocks)
{
    const Bytes abcd = {'a', 'b', 'c', 'd'};
    struct Case {
        std::string name;
        Bytes block;
        std::size_t capacity;
        std::optional<Bytes> result;
    };
    const Case cases[] = {
        {"literals only", Lz4BlockWriter().last(abcd).block(), 4, abcd},
        {"empty block", Bytes{}, 8, Bytes{}},
        {"token of zero literals only", Bytes{0x00}, 8, Bytes{}},
        {"match of offset 1 repeats a byte", Lz4BlockWriter().sequence(Bytes{'x'}, 1, 6).last({}).block(), 7, Bytes(7, 'x')},
        {"overlapping match of offset 2", Lz4BlockWriter().sequence(Bytes{'a', 'b'}, 2, 5).last({}).block(), 7,
            Bytes{'a', 'b', 'a', 'b', 'a', 'b', 'a'}},
        // liblz4 insists on trailing literals; the container format does not.
        {"block ending in a match", Lz4BlockWriter().sequence(abcd, 4, 4).block(), 8,
            Bytes{'a', 'b', 'c', 'd', 'a', 'b', 'c', 'd'}},
        {"long literal run with extension bytes", Lz4BlockWriter().last(Bytes(300, 'q')).block(), 300, Bytes(300, 'q')},
        {"long match with extension bytes", Lz4BlockWriter().sequence(Bytes{'z'}, 1, 600).block(), 601, Bytes(601, 'z')},
        {"literal run of exactly 15", Lz4BlockWriter().last(Bytes(15, 'r')).block(), 15, Bytes(15, 'r')},
        {"match of exactly 19", Lz4BlockWriter().sequence(Bytes(8, 'm'), 8, 19).block(), 27, Bytes(27, 'm')},
        {"match offset 0", Lz4BlockWriter().sequence(abcd, 0, 4).last({}).block(), 16, std::nullopt},
        {"match reaching before the output", Lz4BlockWriter().sequence(abcd, 5, 4).last({}).block(), 16, std::nullopt},
        {"match past the capacity", Lz4BlockWriter().sequence(abcd, 4, 8).last({}).block(), 11, std::nullopt},
        {"literals past the capacity", Lz4BlockWriter().last(abcd).block(), 3, std::nullopt},
        {"literals cut short", Bytes{0x40, 'a', 'b'}, 16, std::nullopt},
        {"offset cut to one byte", Bytes{0x10, 'a', 0x01}, 16, std::nullopt},
        {"literal extension cut", Bytes{0xF0, 0xFF}, 1000, std::nullopt},
        {"match extension cut", Bytes{0x1F, 'a', 0x01, 0x00, 0xFF}, 1000, std::nullopt},
        {"match extension missing", Bytes{0x1F, 'a', 0x01, 0x00}, 1000, std::nullopt},
        {"huge literal length", Lz4BlockWriter().raw(Bytes{0xF0}).raw(Bytes(2000, 0xFF)).raw(Bytes{0x00}).block(), 100, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode(c.block, c.capacity), c.result) << c.name;
}

TEST(Lz4Block, EveryTruncationOfAValidBlockFailsOrYieldsAPrefix)
{
    std::mt19937 rng(11);
    const Bytes data = sample("text", 5000, rng);
    const Bytes block = test::lz4_compress(data);
    for (std::size_t cut = 0; cut < block.size(); ++cut) {
        const Bytes part(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(cut));
        const auto got = decode(part, data.size());
        if (got) {
            EXPECT_TRUE(std::equal(got->begin(), got->end(), data.begin())) << cut;
        }
    }
}

TEST(Lz4Block, AgreesWithLiblz4OnRandomBlocksItAccepts)
{
    // liblz4 accepts a match offset of 0 and rejects blocks that end in a match, so
    // only blocks that both decoders accept are compared byte for byte.
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> byte(0, 255);
    int compared = 0;
    for (int round = 0; round < 20000; ++round) {
        Bytes block(1 + rng() % 64);
        for (auto& b : block)
            b = static_cast<std::uint8_t>(byte(rng));
        Bytes theirs(512);
        const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(block.data()), reinterpret_cast<char*>(theirs.data()),
            static_cast<int>(block.size()), static_cast<int>(theirs.size()));
        const auto ours = decode(block, 512);
        if (n >= 0 && ours) {
            theirs.resize(static_cast<std::size_t>(n));
            EXPECT_EQ(*ours, theirs) << round;
            ++compared;
        }
    }
    EXPECT_GT(compared, 150);
}

} // namespace
} // namespace zv
