/*
 * Checks how a frame's length, optional marker byte and code are read and how container frames are
 * unpacked into plain messages. read_frame_header reports whether a frame is complete, cut short
 * or has a bad length, and gives the payload position that expand_game_frame then needs. A
 * container holds an LZ4 block whose bytes are walked as further frames, which may be containers
 * themselves. Nesting depth, unpacked bytes and message count are each limited, so a small frame
 * cannot grow without bound.
 */
#include "boj/ramec/game_frame.hpp"

#include "podpora/game_frame_builder.hpp"
#include "podpora/game_message_printer.hpp"
#include "podpora/payload_builder.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zv {
namespace {

using test::Bytes;
using test::concat;
using test::game_frame;

std::vector<GameMessage> expand(const Bytes& frame)
{
    FrameHeader h;
    // A googletest ASSERT cannot be used in a function that returns a value, so a bad header is
    // only recorded as a failure and the function goes on.
    EXPECT_EQ(read_frame_header(frame, h), FrameRead::Complete);
    std::vector<GameMessage> out;
    expand_game_frame(h.code, std::span(frame).subspan(h.payload_offset, h.payload_size), 0, out);
    return out;
}

TEST(FrameHeader, LengthMarkerAndCode)
{
    struct Case {
        std::string name;
        Bytes bytes;
        FrameRead read;
        std::uint16_t code;
        Bytes payload;
    };
    // The length is 4 more than the number of bytes that follow it: 0x0E is 14, so 10 bytes
    // follow, 2 of code and 8 of payload. A length of 6 leaves room for the code alone, which is
    // why 0xF5 is then the code's high byte and not a marker. The padded lengths also decode to 6,
    // whereas 6 plus 2^35 would look like 6 if cut to 32 bits.
    const Case cases[] = {
        {"time sync", {0x0E, 0x00, 0x36, 1, 2, 3, 4, 5, 6, 7, 8}, FrameRead::Complete, 54, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"marker skipped", {0x0A, 0xF5, 0x12, 0x34, 7, 8, 9}, FrameRead::Complete, 0x1234, {7, 8, 9}},
        {"0xEF is no marker", {0x0A, 0xEF, 0x12, 0x34, 7, 8, 9}, FrameRead::Complete, 0xEF12, {0x34, 7, 8, 9}},
        {"0xFF is no marker", {0x0A, 0xFF, 0x12, 0x34, 7, 8, 9}, FrameRead::Complete, 0xFF12, {0x34, 7, 8, 9}},
        {"0xF0 is a marker", {0x0A, 0xF0, 0x12, 0x34, 7, 8, 9}, FrameRead::Complete, 0x1234, {7, 8, 9}},
        {"empty payload", {0x06, 0x00, 0x8D}, FrameRead::Complete, 141, {}},
        {"L 6 takes no marker", {0x06, 0xF5, 0x01}, FrameRead::Complete, 0xF501, {}},
        {"L 7 with marker, empty payload", {0x07, 0xF5, 0x00, 0x8D}, FrameRead::Complete, 141, {}},
        {"padded two-byte length", {0x86, 0x00, 0x00, 0x8D}, FrameRead::Complete, 141, {}},
        {"ten-byte length of 6", {0x86, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0x00, 0x8D}, FrameRead::Complete, 141, {}},
        {"L 5", {0x05, 0x00, 0x36}, FrameRead::BadLength, 0, {}},
        {"L 65540", test::encode_varint(65540), FrameRead::BadLength, 0, {}},
        {"ten high bits", Bytes(10, 0x80), FrameRead::BadLength, 0, {}},
        {"nine high bits wait", Bytes(9, 0x80), FrameRead::NeedMore, 0, {}},
        {"ten-byte length overflowing 64 bits", {0x86, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x02, 0x00, 0x8D},
            FrameRead::BadLength, 0, {}},
        {"length 6 plus 2^35", {0x86, 0x80, 0x80, 0x80, 0x80, 0x01, 0x00, 0x8D}, FrameRead::BadLength, 0, {}},
        {"frame cut short", {0x0E, 0x00, 0x36, 1, 2}, FrameRead::NeedMore, 0, {}},
        {"nothing at all", {}, FrameRead::NeedMore, 0, {}},
    };
    for (const Case& c : cases) {
        FrameHeader h;
        const FrameRead r = read_frame_header(c.bytes, h);
        ASSERT_EQ(r, c.read) << c.name;
        if (r != FrameRead::Complete)
            continue;
        EXPECT_EQ(h.frame_size, c.bytes.size()) << c.name;
        EXPECT_EQ(h.code, c.code) << c.name;
        EXPECT_EQ(Bytes(c.bytes.begin() + static_cast<std::ptrdiff_t>(h.payload_offset),
                      c.bytes.begin() + static_cast<std::ptrdiff_t>(h.payload_offset + h.payload_size)),
            c.payload)
            << c.name;
    }
}

TEST(FrameHeader, LargestFrame)
{
    // 65533 payload bytes and 2 of code give a length of 65539, the largest accepted; the table
    // above rejects 65540.
    const Bytes payload(65533, 0x11);
    const Bytes frame = game_frame(0x0102, payload);
    FrameHeader h;
    ASSERT_EQ(read_frame_header(frame, h), FrameRead::Complete);
    EXPECT_EQ(h.payload_size, 65533u);
    EXPECT_EQ(read_frame_header(Bytes(frame.begin(), frame.end() - 1), h), FrameRead::NeedMore);
}

TEST(ExpandGameFrame, ContainersYieldTheirFrames)
{
    const Bytes a = game_frame(0x0438, Bytes{1, 2, 3});
    const Bytes b = game_frame(0x1156, Bytes(300, 0x42), {.marker = 0xF7});
    // Runs of zero bytes between and after frames are padding that the walk skips.
    const Bytes inner = concat({a, Bytes(5, 0), b, Bytes(3, 0)});
    const auto out = expand(test::container_frame(inner));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], (GameMessage{0x0438, {1, 2, 3}}));
    EXPECT_EQ(out[1], (GameMessage{0x1156, Bytes(300, 0x42)}));
}

TEST(ExpandGameFrame, ContainerSizeBounds)
{
    const Bytes inner = game_frame(7, Bytes{9});
    struct Case {
        std::uint32_t declared;
        std::size_t messages;
    };
    // The declared size may be 1 to 8,388,608 and is an upper bound on the unpacked bytes: the
    // 4-byte inner frame fits a far larger declaration, but not one of 3.
    for (const Case& c : {Case{0, 0}, Case{8'388'609, 0}, Case{8'388'608, 1}, Case{static_cast<std::uint32_t>(inner.size()), 1},
             Case{static_cast<std::uint32_t>(inner.size()) - 1, 0}})
        EXPECT_EQ(expand(test::container_frame(inner, c.declared)).size(), c.messages) << c.declared;

    // A payload shorter than the size field.
    std::vector<GameMessage> out;
    expand_game_frame(0xFFFF, Bytes{1, 0, 0}, 0, out);
    EXPECT_TRUE(out.empty());
}

TEST(ExpandGameFrame, ContainerWalkStopsAtTheFirstBadFrame)
{
    const Bytes a = game_frame(1, Bytes{1});
    const Bytes b = game_frame(2, Bytes{2, 2});
    struct Case {
        std::string name;
        Bytes tail;
    };
    const Case cases[] = {
        {"length 5", {0x05, 0x00, 0x01, 0x01, 0x00}},
        {"length past the end", {0x20, 0x00, 0x01}},
        {"length field past the end", {0x80}},
        {"eleven-byte length", Bytes(11, 0x81)},
    };
    for (const Case& c : cases) {
        // The good frame at the end must stay unreached: after a bad length nothing tells where
        // the next frame begins. For 0x20, 28 bytes should follow, but only 6 remain.
        const auto out = expand(test::container_frame(concat({a, b, c.tail, game_frame(3, Bytes{3})})));
        ASSERT_EQ(out.size(), 2u) << c.name;
        EXPECT_EQ(out[1].code, 2) << c.name;
    }
}

TEST(ExpandGameFrame, BrokenBlockDropsTheWholeContainer)
{
    const Bytes inner = concat({game_frame(1, Bytes{1}), game_frame(2, Bytes{2})});
    // An LZ4 match offset of 0 is invalid. The two whole frames come before it as literals, yet
    // neither is delivered, so a block must unpack completely before its frames count.
    Bytes block = test::Lz4BlockWriter().sequence(inner, 0, 4).last({}).block();
    EXPECT_TRUE(expand(test::container_frame_with_block(100, block)).empty());
    block = test::Lz4BlockWriter().last(inner).block();
    EXPECT_EQ(expand(test::container_frame_with_block(static_cast<std::uint32_t>(inner.size()), block)).size(), 2u);
    // Fewer bytes than declared is fine.
    EXPECT_EQ(expand(test::container_frame_with_block(1000, block)).size(), 2u);
}

Bytes nest(Bytes frame, int levels)
{
    // Each level puts a plain frame before the container it wraps, so the leaf is the last message
    // when it is reached.
    for (int i = 0; i < levels; ++i)
        frame = test::container_frame(concat({game_frame(100 + static_cast<std::uint16_t>(i), Bytes{1}), frame}));
    return frame;
}

TEST(ExpandGameFrame, NestingDepth)
{
    // Containers are expanded at depths 0 to 3; the plain frames beside them at any depth.
    const Bytes leaf = game_frame(0x4242, Bytes{4, 2});
    struct Case {
        int levels;
        std::size_t messages;
        bool leaf_reached;
    };
    // Five levels give 4 messages: the plain frames of the four outer containers. The fifth
    // container sits at depth 4 and is dropped with its plain frame and the leaf.
    for (const Case& c : {Case{1, 2, true}, Case{3, 4, true}, Case{4, 5, true}, Case{5, 4, false}}) {
        const auto out = expand(nest(leaf, c.levels));
        EXPECT_EQ(out.size(), c.messages) << c.levels;
        EXPECT_EQ(!out.empty() && out.back().code == 0x4242, c.leaf_reached) << c.levels;
    }
}

TEST(ExpandGameFrame, NestedContainersCannotMultiplyBeyondTheBudget)
{
    // Innermost: one message and 1 MiB of zero padding. Each level above holds 16
    // copies of the one below, so four levels would unpack to 4 GiB.
    Bytes frame = test::container_frame(concat({game_frame(1, Bytes{1}), Bytes(1 << 20, 0)}));
    for (int level = 0; level < 3; ++level) {
        Bytes copies;
        for (int i = 0; i < 16; ++i)
            copies.insert(copies.end(), frame.begin(), frame.end());
        frame = test::container_frame(copies);
    }
    // The result must still fit the length limit of a single frame. Its four container levels stay
    // within the depth limit, so the byte budget is what stops the expansion.
    ASSERT_LT(frame.size(), 65'536u);
    std::vector<GameMessage> out;
    FrameHeader h;
    ASSERT_EQ(read_frame_header(frame, h), FrameRead::Complete);
    ExpansionBudget budget;
    expand_game_frame(h.code, std::span(frame).subspan(h.payload_offset, h.payload_size), 0, out, budget);
    // The three outer levels take a few hundred KiB of the 8 MiB, leaving room for seven
    // of the 1 MiB containers; everything after them is dropped unread.
    EXPECT_EQ(out.size(), 7u);
    // Less than 1 MiB left means that an eighth inner container could not have fitted.
    EXPECT_LT(budget.bytes_left, 1u << 20);

    // The next top-level frame starts with a fresh budget.
    out.clear();
    expand_game_frame(h.code, std::span(frame).subspan(h.payload_offset, h.payload_size), 0, out);
    EXPECT_EQ(out.size(), 7u);
}

TEST(ExpandGameFrame, MessageCountIsBoundedPerTopLevelFrame)
{
    // 3-byte empty messages: 8 MiB of them would be millions.
    Bytes inner;
    // Stays below the 8,388,608-byte size limit with 2,666,666 messages, so the message count is
    // the limit being hit.
    while (inner.size() + 3 <= 8'000'000)
        inner.insert(inner.end(), {0x06, 0x00, 0x8D});
    const auto out = expand(test::container_frame(inner));
    EXPECT_EQ(out.size(), kMaxExpandedMessages);
    EXPECT_EQ(out.back().code, 141);
}

TEST(ExpandGameFrame, PlainFrameIsCopied)
{
    const Bytes payload{5, 6, 7};
    std::vector<GameMessage> out;
    // Depth 9 is past the limit for containers, which does not apply to a frame with another code.
    expand_game_frame(0x1234, payload, 9, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], (GameMessage{0x1234, payload}));
}

} // namespace
} // namespace zv
