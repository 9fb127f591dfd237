#include "boj/ramec/stream_cutter.hpp"

#include "podpora/game_frame_builder.hpp"
#include "podpora/game_message_printer.hpp"
#include "podpora/payload_builder.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace zv {
namespace {

using test::Bytes;
using test::concat;
using test::game_frame;

const Bytes kSyncFrame = test::time_sync_frame(1'700'000'000'000);

std::vector<GameMessage> cut_all(GameFlow& flow, const Bytes& bytes)
{
    std::vector<GameMessage> out;
    cut_game_stream(flow, bytes, out);
    return out;
}

std::vector<std::uint16_t> codes(const std::vector<GameMessage>& messages)
{
    std::vector<std::uint16_t> c;
    for (const auto& m : messages)
        c.push_back(m.code);
    return c;
}

TEST(StreamCutter, Cases)
{
    const Bytes a = game_frame(0x0438, Bytes{1, 2, 3});
    const Bytes b = game_frame(0x1156, Bytes{4});
    struct Case {
        std::string name;
        bool synced;
        Bytes bytes;
        std::vector<std::uint16_t> codes;
        Bytes kept;
        bool synced_after;
    };
    const Case cases[] = {
        {"time sync alone", false, kSyncFrame, {54}, {}, true},
        {"garbage before the sync", false, concat({Bytes{0x44, 0x0E, 0x00, 0x99}, kSyncFrame, a}), {54, 0x0438}, {}, true},
        {"no pattern keeps two bytes", false, Bytes{0x11, 0x22, 0x0E, 0x00}, {}, {0x0E, 0x00}, false},
        {"one byte is kept whole", false, Bytes{0x0E}, {}, {0x0E}, false},
        {"frames before a sync are not read", false, concat({a, b}), {}, Bytes(b.end() - 2, b.end()), false},
        {"padding between and before frames", true, concat({Bytes(3, 0), a, Bytes(7, 0), b}), {0x0438, 0x1156}, {}, true},
        {"trailing padding is dropped", true, concat({a, Bytes(4, 0)}), {0x0438}, {}, true},
        {"partial frame waits", true, concat({a, Bytes(b.begin(), b.end() - 1)}), {0x0438}, Bytes(b.begin(), b.end() - 1), true},
        {"ten high bits lose sync", true, concat({Bytes(10, 0x80), kSyncFrame}), {54}, {}, true},
        {"nine high bits at the end wait", true, concat({a, Bytes(9, 0x80)}), {0x0438}, Bytes(9, 0x80), true},
        {"length 5 costs one byte", true, concat({Bytes{0x05, 0x0E, 0x00, 0x36}, Bytes(kSyncFrame.begin() + 3, kSyncFrame.end()), b}),
            {54, 0x1156}, {}, true},
        {"length 65540 loses sync", true, concat({test::encode_varint(65540), Bytes{0x22}, a}), {}, Bytes(a.end() - 2, a.end()), false},
        {"marker frame", true, game_frame(0x1234, Bytes{9, 9}, {.marker = 0xFE}), {0x1234}, {}, true},
    };
    for (const Case& c : cases) {
        GameFlow flow;
        flow.synced = c.synced;
        EXPECT_EQ(codes(cut_all(flow, c.bytes)), c.codes) << c.name;
        EXPECT_EQ(flow.stream, c.kept) << c.name;
        EXPECT_EQ(flow.synced, c.synced_after) << c.name;
    }
}

TEST(StreamCutter, SyncPatternSplitAcrossPackets)
{
    for (std::size_t split = 1; split < kSyncFrame.size(); ++split) {
        GameFlow flow;
        auto out = cut_all(flow, concat({Bytes{0x77, 0x88}, Bytes(kSyncFrame.begin(), kSyncFrame.begin() + static_cast<std::ptrdiff_t>(split))}));
        const auto more = cut_all(flow, Bytes(kSyncFrame.begin() + static_cast<std::ptrdiff_t>(split), kSyncFrame.end()));
        out.insert(out.end(), more.begin(), more.end());
        EXPECT_EQ(codes(out), std::vector<std::uint16_t>{54}) << split;
    }
}

// A stream of everything the framer meets: syncs, markers, padding, wide lengths, nested containers.
Bytes mixed_stream(std::mt19937& rng, std::vector<GameMessage>& expected)
{
    std::uniform_int_distribution<int> pick(0, 9), size(0, 300), byte(1, 255);
    Bytes stream = kSyncFrame;
    expected.push_back(GameMessage{54, Bytes(kSyncFrame.begin() + 3, kSyncFrame.end())});
    for (int i = 0; i < 300; ++i) {
        Bytes payload(static_cast<std::size_t>(size(rng)));
        for (auto& b : payload)
            b = static_cast<std::uint8_t>(byte(rng));
        const auto code = static_cast<std::uint16_t>(pick(rng) * 1000 + 1);
        const int kind = pick(rng);
        Bytes frame;
        if (kind < 5) {
            frame = game_frame(code, payload, {.marker = kind == 1 ? std::optional<std::uint8_t>(0xF3) : std::nullopt,
                                                 .length_width = kind == 2 ? 4u : 0u});
            expected.push_back(GameMessage{code, payload});
        } else if (kind < 7) {
            const Bytes inner1 = game_frame(code, payload);
            const Bytes inner2 = game_frame(static_cast<std::uint16_t>(code + 1), Bytes{1});
            frame = test::container_frame(concat({inner1, Bytes(2, 0), test::container_frame(inner2)}));
            expected.push_back(GameMessage{code, payload});
            expected.push_back(GameMessage{static_cast<std::uint16_t>(code + 1), Bytes{1}});
        } else if (kind == 7) {
            frame = Bytes(static_cast<std::size_t>(pick(rng)), 0);
        } else {
            frame = test::time_sync_frame(1'700'000'000'000 + i);
            expected.push_back(GameMessage{54, Bytes(frame.begin() + 3, frame.end())});
            // Garbage that loses sync (a bad length, an endless length field) until the next time sync.
            if (kind == 9)
                frame = concat({i % 2 ? Bytes{0x05, 0x44, 0x0E, 0x00} : Bytes(12, 0x80), frame});
        }
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

TEST(StreamCutter, AnySplitOfTheStreamGivesTheSameMessages)
{
    for (unsigned seed = 1; seed <= 10; ++seed) {
        std::mt19937 rng(seed);
        std::vector<GameMessage> expected;
        const Bytes stream = mixed_stream(rng, expected);
        for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{1400}, stream.size()}) {
            GameFlow flow;
            std::vector<GameMessage> out;
            for (std::size_t at = 0; at < stream.size(); at += piece)
                cut_game_stream(flow, std::span(stream).subspan(at, std::min(piece, stream.size() - at)), out);
            ASSERT_EQ(out, expected) << "seed " << seed << " piece " << piece;
            EXPECT_TRUE(flow.stream.empty());
        }
    }
}

TEST(StreamCutter, BrokenContainerKeepsTheStreamSynced)
{
    const Bytes broken = test::container_frame_with_block(64, test::Lz4BlockWriter().sequence(Bytes{1, 2}, 0, 4).block());
    GameFlow flow;
    const auto out = cut_all(flow, concat({kSyncFrame, broken, game_frame(0x0438, Bytes{1})}));
    EXPECT_EQ(codes(out), (std::vector<std::uint16_t>{54, 0x0438}));
    EXPECT_TRUE(flow.synced);
}

TEST(StreamCutter, JumpResetSearchesForTheNextSync)
{
    const Bytes a = game_frame(0x0438, Bytes{1, 2, 3});
    GameFlow flow;
    ReassembledBytes turn;
    // The tail of a frame before the jump completes it; after the jump the framer looks for a sync.
    cut_all(flow, concat({kSyncFrame, Bytes(a.begin(), a.begin() + 3)}));
    turn.before_jump.assign(a.begin() + 3, a.end());
    turn.jumped = true;
    turn.bytes = concat({Bytes(a.begin() + 2, a.end()), a, kSyncFrame, a});
    std::vector<GameMessage> out;
    cut_reassembled_bytes(flow, turn, out);
    EXPECT_EQ(codes(out), (std::vector<std::uint16_t>{0x0438, 54, 0x0438}));
}

} // namespace
} // namespace zv
