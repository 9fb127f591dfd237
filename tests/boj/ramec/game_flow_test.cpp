/*
 * Checks that TCP segments arriving late, twice, overlapping or out of order are turned back into
 * one contiguous byte stream. reassemble_segment keeps the next expected number, the segments
 * stored ahead of a gap and the time the gap began in GameFlow, and puts released bytes into
 * ReassembledBytes. Bytes at the expected number come out at once; later ones wait until the gap
 * is filled, times out or the store outgrows its bounds, and in the last two cases the stream
 * jumps over the hole. Feeder joins the released parts for comparison with the source bytes.
 */
#include "boj/ramec/game_flow.hpp"

#include "boj/ramec/sequence_compare.hpp"
#include "podpora/tcp_stream_plan.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace zv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The term i / 251 shifts the pattern as it goes on: without it the bytes would repeat after 256,
// and a piece placed 256 bytes off would go unnoticed. Here byte 0 is 0 and byte 256 is 1.
Bytes pattern(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return b;
}

// The segment only views the payload, so the caller's bytes must stay alive until it has been fed.
TcpSegment data_segment(std::uint32_t sequence, std::span<const std::uint8_t> payload)
{
    TcpSegment s;
    s.kind = SegmentKind::Data;
    s.sequence = sequence;
    s.payload = payload;
    return s;
}

TcpSegment syn_segment(std::uint32_t sequence)
{
    TcpSegment s = data_segment(sequence, {});
    s.syn = 1;
    return s;
}

// Feeds segments and collects everything that became contiguous, jumps included.
struct Feeder {
    GameFlow flow;
    Bytes stream;
    int jumps = 0;

    void feed(const TcpSegment& s, std::uint64_t ms = 0)
    {
        ReassembledBytes out;
        reassemble_segment(flow, s, ms, out);
        // before_jump goes first because its bytes lie in front of the skipped hole, and the bytes
        // released past it come last.
        stream.insert(stream.end(), out.before_jump.begin(), out.before_jump.end());
        stream.insert(stream.end(), out.in_place.begin(), out.in_place.end());
        stream.insert(stream.end(), out.bytes.begin(), out.bytes.end());
        jumps += out.jumped;
    }
    void feed(std::uint32_t sequence, std::span<const std::uint8_t> payload, std::uint64_t ms = 0)
    {
        feed(data_segment(sequence, payload), ms);
    }
};

TEST(SequenceCompare, ModuloTwoToThe32)
{
    // Order is judged by the shorter way round the 32-bit circle: 0x10 lies 32 after 0xFFFFFFF0,
    // although it is the smaller number.
    EXPECT_TRUE(sequence_before(0xFFFFFFF0u, 0x10u));
    EXPECT_TRUE(sequence_after(0x10u, 0xFFFFFFF0u));
    EXPECT_FALSE(sequence_before(5, 5));
    EXPECT_EQ(sequence_difference(3, 0xFFFFFFFFu), 4);
    EXPECT_EQ(sequence_distance_ahead(0xFFFFFFFBu, 5), 10u);
}

// Each scenario lists (offset, length) pieces of one 300-byte stream, fed after a SYN.
TEST(Reassembly, ScenariosAtEveryStartGiveTheStreamAndLeaveNothingStored)
{
    struct Scenario {
        std::string name;
        std::vector<std::pair<std::size_t, std::size_t>> pieces;
    };
    const Scenario scenarios[] = {
        {"in order", {{0, 100}, {100, 100}, {200, 100}}},
        {"swapped", {{0, 100}, {200, 100}, {100, 100}}},
        {"reversed", {{200, 100}, {100, 100}, {0, 100}}},
        {"overlapping", {{0, 150}, {100, 150}, {50, 250}}},
        {"overlap ahead of the gap", {{150, 100}, {100, 120}, {0, 100}, {200, 100}}},
        {"duplicates", {{0, 100}, {0, 100}, {200, 100}, {200, 100}, {100, 100}, {100, 100}}},
        {"retransmission inside what was taken", {{0, 200}, {50, 100}, {200, 100}}},
        {"two bytes at a time backwards", {}},
    };
    // These starts place the wrap at different points: right after the SYN, 151 bytes in, and one
    // byte in. The last one crosses 0x80000000 after 16 bytes, where a signed comparison of the
    // raw numbers would fail.
    const std::uint32_t starts[] = {0, 20, 0xFFFFFFFFu - 150, 0xFFFFFFFFu, 0x7FFFFFF0u};
    const Bytes stream = pattern(300);
    for (const Scenario& sc : scenarios) {
        auto pieces = sc.pieces;
        if (pieces.empty())
            for (std::size_t i = 300; i > 0; i -= 2)
                pieces.push_back({i - 2, 2}); // 149 stored, below the store bound
        for (std::uint32_t start : starts) {
            Feeder f;
            // A SYN takes up one sequence number, so sending it at start - 1 makes start the
            // number of the first expected data byte.
            f.feed(syn_segment(start - 1));
            for (auto [offset, length] : pieces)
                f.feed(start + static_cast<std::uint32_t>(offset), std::span(stream).subspan(offset, length));
            EXPECT_EQ(f.stream, stream) << sc.name << " from " << start;
            EXPECT_TRUE(f.flow.stored.empty()) << sc.name << " from " << start;
            EXPECT_EQ(f.flow.pending_bytes, 0u) << sc.name << " from " << start;
            EXPECT_FALSE(f.flow.gap_start) << sc.name << " from " << start;
            EXPECT_EQ(f.jumps, 0) << sc.name << " from " << start;
            EXPECT_EQ(f.flow.expected, start + 300u) << sc.name << " from " << start;
        }
    }
}

TEST(Reassembly, FirstDataSegmentSetsTheExpectedNumber)
{
    const Bytes stream = pattern(300);
    Feeder f;
    // With no SYN seen, this segment is taken as the beginning and 1100 becomes the next expected
    // number, so the piece at 1200 is stored.
    f.feed(1000, std::span(stream).subspan(0, 100));
    f.feed(1200, std::span(stream).subspan(200, 100));
    EXPECT_EQ(f.flow.stored.size(), 1u);
    EXPECT_EQ(f.flow.pending_bytes, 100u);
    f.feed(1100, std::span(stream).subspan(100, 100));
    EXPECT_EQ(f.stream, stream);
    EXPECT_TRUE(f.flow.stored.empty());
}

TEST(Reassembly, RetransmissionsAreDroppedOrTrimmed)
{
    const Bytes stream = pattern(300);
    Feeder f;
    f.feed(1000, std::span(stream).subspan(0, 200));
    f.feed(1000, std::span(stream).subspan(0, 100));
    EXPECT_EQ(f.stream.size(), 200u);
    // 1200 is expected, so the first 50 of these 100 bytes are cut off and the rest extends the
    // stream to 250.
    f.feed(1150, std::span(stream).subspan(150, 100));
    EXPECT_EQ(f.stream, Bytes(stream.begin(), stream.begin() + 250));

    Feeder g;
    g.feed(1000, std::span(stream).subspan(0, 100));
    g.feed(1050, std::span(stream).subspan(50, 100));
    EXPECT_EQ(g.stream, Bytes(stream.begin(), stream.begin() + 150));
}

TEST(Reassembly, StoredDuplicateStartKeepsTheLongerSegment)
{
    const Bytes stream = pattern(400);
    for (bool longer_first : {false, true}) {
        Feeder f;
        f.feed(0, std::span(stream).subspan(0, 100));
        const auto shorter = std::span(stream).subspan(200, 50);
        const auto longer = std::span(stream).subspan(200, 200);
        f.feed(200, longer_first ? longer : shorter);
        f.feed(200, longer_first ? shorter : longer);
        // One entry is kept per start number: the 50 bytes of the shorter piece must not be added
        // to the 200 of the longer.
        EXPECT_EQ(f.flow.pending_bytes, 200u);
        f.feed(100, std::span(stream).subspan(100, 100));
        EXPECT_EQ(f.stream, stream) << "longer first: " << longer_first;
    }
}

TEST(Reassembly, GapIsWaitedForAtMost1500Ms)
{
    struct Case {
        std::uint64_t later_ms;
        bool jumps;
    };
    // The wait ends when more than 1500 ms have passed, so 1500 itself still waits. The entry with
    // 0 stands for a clock that went back to 9,000 after the gap began at 10,000, which must not
    // read as a huge wait.
    const Case cases[] = {{1500, false}, {1501, true}, {0, false}, {5000, true}};
    const Bytes stream = pattern(300);
    for (const Case& c : cases) {
        Feeder f;
        f.feed(0, std::span(stream).subspan(0, 100), 10'000);
        f.feed(200, std::span(stream).subspan(200, 100), 10'000);
        // A bare acknowledgement still runs the gap rules.
        f.feed(data_segment(100, {}), c.later_ms == 0 ? 9'000 : 10'000 + c.later_ms);
        EXPECT_EQ(f.jumps, c.jumps ? 1 : 0) << c.later_ms;
        if (c.jumps) {
            Bytes expected(stream.begin(), stream.begin() + 100);
            expected.insert(expected.end(), stream.begin() + 200, stream.end());
            EXPECT_EQ(f.stream, expected);
            EXPECT_EQ(f.flow.expected, 300u);
            EXPECT_FALSE(f.flow.gap_start);
        }
    }
}

TEST(Reassembly, GapTimingStartsAtTheFirstStoreAndSurvivesAJumpThatLeavesSegments)
{
    const Bytes stream = pattern(600);
    Feeder f;
    f.feed(0, std::span(stream).subspan(0, 100), 0);
    f.feed(200, std::span(stream).subspan(200, 100), 0);
    f.feed(400, std::span(stream).subspan(400, 100), 1000); // does not restart the timer
    // 1501 ms since the first store at 0 exceed the limit; counted from the second store at 1000
    // it would be 501 and no jump. The jump releases bytes 200 to 299 and leaves the piece at 400
    // waiting.
    f.feed(data_segment(100, {}), 1501);
    EXPECT_EQ(f.jumps, 1);
    EXPECT_EQ(f.flow.expected, 300u);
    ASSERT_EQ(f.flow.stored.size(), 1u);
    EXPECT_EQ(f.flow.gap_start, 0u);
    // The expired start makes the next segment jump again.
    f.feed(data_segment(300, {}), 1502);
    EXPECT_EQ(f.jumps, 2);
    EXPECT_EQ(f.flow.expected, 500u);
}

TEST(Reassembly, StoreBoundsJumpAtOnce)
{
    struct Case {
        std::string name;
        std::size_t segments;
        std::size_t size;
        std::size_t last_size;
        bool jumps;
    };
    const Case cases[] = {
        {"256 segments wait", 256, 10, 10, false},
        {"the 257th jumps", 257, 10, 10, true},
        {"1 MiB waits", 16, 65536, 65536, false},
        {"1 MiB and a byte jumps", 17, 65536, 1, true},
    };
    for (const Case& c : cases) {
        Feeder f;
        const Bytes first = pattern(10);
        f.feed(0, first, 0);
        // Bytes 10 to 19 never arrive, so nothing that follows is contiguous. The time stays 0,
        // which leaves the store bounds as the sole cause of a jump: more than 256 segments, or
        // more than 16 * 65536 = 1,048,576 bytes.
        std::uint32_t at = 20;
        for (std::size_t i = 0; i < c.segments; ++i) {
            const Bytes piece(i + 1 == c.segments ? c.last_size : c.size, static_cast<std::uint8_t>(i));
            f.feed(at, piece, 0);
            at += static_cast<std::uint32_t>(piece.size()) + 1; // a one-byte hole before every piece
        }
        EXPECT_EQ(f.jumps, c.jumps ? 1 : 0) << c.name;
        EXPECT_LE(f.flow.stored.size(), 257u) << c.name;
    }
}

TEST(Reassembly, JumpGoesToTheNearestSegmentAheadAcrossTheWrap)
{
    const Bytes a(10, 0xAA), b(10, 0xBB);
    Feeder f;
    f.feed(0xFFFFFFF0u, Bytes(6, 1), 0); // expected 0xFFFFFFF6
    // Stored first and numerically smaller, yet farther away: the distance from the expected
    // number decides, so the piece at 0xFFFFFFFB is released before this one.
    f.feed(5, a, 0);                     // 15 ahead
    f.feed(0xFFFFFFFBu, b, 0);           // 5 ahead
    f.feed(data_segment(0, {}), 2000);
    ASSERT_EQ(f.jumps, 1);
    // 0xFFFFFFFB + 10 = 5 (mod 2^32), so the other segment follows on.
    Bytes expected(6, 1);
    expected.insert(expected.end(), b.begin(), b.end());
    expected.insert(expected.end(), a.begin(), a.end());
    EXPECT_EQ(f.stream, expected);
    EXPECT_EQ(f.flow.expected, 15u);
}

TEST(Reassembly, InOrderBytesOfAJumpingTurnAreKeptApart)
{
    const Bytes stream = pattern(300);
    GameFlow flow;
    ReassembledBytes out;
    reassemble_segment(flow, data_segment(0, std::span(stream).subspan(0, 50)), 0, out);
    reassemble_segment(flow, data_segment(200, std::span(stream).subspan(200, 100)), 0, out);
    // Bytes 50 to 99 are in order, but the gap at 100 has by now been open for 2000 ms, so the
    // same call also jumps to 200.
    reassemble_segment(flow, data_segment(50, std::span(stream).subspan(50, 50)), 2000, out);
    EXPECT_TRUE(out.jumped);
    EXPECT_EQ(out.before_jump, Bytes(stream.begin() + 50, stream.begin() + 100));
    EXPECT_TRUE(out.in_place.empty());
    EXPECT_EQ(out.bytes, Bytes(stream.begin() + 200, stream.end()));
}

TEST(Reassembly, SynResetsTheSequenceButKeepsTheStreamBuffer)
{
    const Bytes stream = pattern(300);
    Feeder f;
    f.feed(0, std::span(stream).subspan(0, 100), 0);
    f.feed(200, std::span(stream).subspan(200, 100), 0);
    f.flow.stream = {1, 2, 3};
    f.flow.synced = true;
    f.feed(syn_segment(5000), 0);
    EXPECT_EQ(f.flow.expected, 5001u);
    EXPECT_TRUE(f.flow.stored.empty());
    EXPECT_EQ(f.flow.pending_bytes, 0u);
    EXPECT_FALSE(f.flow.gap_start);
    EXPECT_EQ(f.flow.stream, (Bytes{1, 2, 3}));
    EXPECT_TRUE(f.flow.synced);
    // A SYN's own payload is not stream data.
    TcpSegment syn = syn_segment(9000);
    syn.payload = std::span(stream).subspan(0, 10);
    f.feed(syn, 0);
    EXPECT_EQ(f.flow.expected, 9001u);
    // Still the first 100 bytes: the piece stored at 200 went with the first SYN, and the ten
    // bytes on the second were ignored.
    EXPECT_EQ(f.stream.size(), 100u);
}

TEST(Reassembly, ReorderedAndDuplicatedWithoutLossGiveExactlyTheStream)
{
    for (std::uint32_t start : {0u, 20u, 0xFFFFFFFFu - 5000, 0xFFFFFF00u}) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            std::mt19937 rng(seed * 7919 + start);
            const Bytes stream = pattern(40'000 + seed * 13);
            auto segments = test::cut_into_segments(stream, start, 1, 1460, rng);
            test::reorder_nearby(segments, 1 + seed % 8, rng);
            test::add_retransmissions(segments, 30, rng);
            Feeder f;
            f.feed(syn_segment(start - 1));
            for (const auto& s : segments)
                f.feed(s.sequence, s.bytes);
            ASSERT_EQ(f.stream, stream) << "start " << start << " seed " << seed;
            // Segments are fed at time 0, so the gap timer cannot run out; a jump could come only
            // from the store bounds and would lose bytes.
            EXPECT_EQ(f.jumps, 0);
            EXPECT_TRUE(f.flow.stored.empty());
        }
    }
}

} // namespace
} // namespace zv
