/*
 * Turns the TCP segments of one direction into ordered bytes. In-order payload leaves
 * reassemble_segment as a view into the packet, while a segment that starts too far ahead is
 * copied into flow.stored until drain_tcp_segments can join it on. Each segment that is neither a
 * SYN nor wholly old ends in the gap rules, which give up missing bytes once too much is stored or
 * the wait is too long. The fields expected, stored, pending_bytes and gap_start describe one
 * state and have to change together.
 */
#include "boj/ramec/game_flow.hpp"

#include "boj/ramec/sequence_compare.hpp"

#include <algorithm>

namespace zv {
namespace {

void append(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

StoredSegment* find_stored(GameFlow& flow, std::uint32_t sequence)
{
    for (auto& s : flow.stored)
        if (s.sequence == sequence)
            return &s;
    return nullptr;
}

// Keeps at most one segment per start number, so a repeat neither uses up the segment limit nor
// counts twice in pending_bytes.
void store_segment(GameFlow& flow, std::uint32_t sequence, std::span<const std::uint8_t> payload, std::uint64_t capture_ms)
{
    if (StoredSegment* same = find_stored(flow, sequence)) {
        // A longer retransmission from the same start holds everything the shorter one did, and more.
        if (payload.size() > same->bytes.size()) {
            // Only the growth is added: a 100-byte segment replaced by one of 160 bytes adds 60.
            flow.pending_bytes += payload.size() - same->bytes.size();
            same->bytes.assign(payload.begin(), payload.end());
        }
        return;
    }
    flow.stored.push_back(StoredSegment{sequence, std::vector<std::uint8_t>(payload.begin(), payload.end())});
    flow.pending_bytes += payload.size();
    // Only the first segment behind a gap starts the clock; later arrivals must not postpone the
    // jump.
    if (!flow.gap_start)
        flow.gap_start = capture_ms;
}

void jump_gap(GameFlow& flow, ReassembledBytes& out)
{
    if (!flow.expected || flow.stored.empty())
        return;
    const std::uint32_t e = *flow.expected;
    // Sequence numbers wrap, so the nearest segment is found by distance from the expected number,
    // not by plain comparison. With 1000 expected and 1500 and 1200 stored, the stream resumes at
    // 1200 and bytes 1000 to 1199 are given up.
    auto nearest = std::min_element(flow.stored.begin(), flow.stored.end(), [e](const StoredSegment& a, const StoredSegment& b) {
        return sequence_distance_ahead(e, a.sequence) < sequence_distance_ahead(e, b.sequence);
    });
    flow.expected = nearest->sequence;
    // What this turn has already joined lies before the gap, so it moves aside before the drain
    // refills out.bytes. in_place goes first because the drained bytes follow it in the stream.
    out.before_jump.insert(out.before_jump.end(), out.in_place.begin(), out.in_place.end());
    out.before_jump.insert(out.before_jump.end(), out.bytes.begin(), out.bytes.end());
    out.in_place = {};
    out.bytes.clear();
    out.jumped = true;
    drain_tcp_segments(flow, out.bytes);
    // Segments left behind a further gap keep the old start time, so their wait does not begin
    // anew.
    if (flow.stored.empty())
        flow.gap_start.reset();
}

void apply_gap_rules(GameFlow& flow, std::uint64_t capture_ms, ReassembledBytes& out)
{
    const std::size_t count = flow.stored.size();
    const std::uint64_t pending = flow.pending_bytes;
    if (count > kMaxStoredSegments) {
        jump_gap(flow, out);
    } else if (flow.gap_start) {
        if (count == 0) {
            flow.gap_start.reset();
        } else {
            // A capture time earlier than the gap's start counts as no wait, since the unsigned
            // subtraction would wrap to a huge one. With a start of 10,000, a segment at 11,500
            // still waits and one at 11,501 jumps.
            const std::uint64_t waited = capture_ms > *flow.gap_start ? capture_ms - *flow.gap_start : 0;
            if (pending > kMaxPendingBytes || waited > kGapWaitMs)
                jump_gap(flow, out);
        }
    } else if (count > 0 && pending > kMaxPendingBytes) {
        jump_gap(flow, out);
    }
}

} // namespace

void drain_tcp_segments(GameFlow& flow, std::vector<std::uint8_t>& out)
{
    if (!flow.expected)
        return;
    std::uint32_t e = *flow.expected;
    bool took = true;
    // The list is unsorted, so taking one segment can make an earlier entry reachable, and passes
    // repeat until one takes nothing. With 110 expected and 130 (10 bytes) stored before 110 (20
    // bytes), the first pass takes the second entry and the next pass takes 130, ending at 140.
    while (took) {
        took = false;
        for (std::size_t i = 0; i < flow.stored.size();) {
            StoredSegment& s = flow.stored[i];
            const std::int32_t behind = sequence_difference(e, s.sequence);
            if (behind < 0) {
                ++i;
                continue;
            }
            const std::size_t skip = static_cast<std::size_t>(behind);
            const std::size_t length = s.bytes.size();
            flow.pending_bytes -= std::min<std::uint64_t>(flow.pending_bytes, length);
            // Bytes already delivered are cut off the front. With 120 expected, a segment at 110
            // of 15 bytes yields its last 5 and moves the number to 125; one of 8 bytes is dropped
            // without output.
            if (skip < length) {
                append(out, std::span<const std::uint8_t>(s.bytes).subspan(skip));
                e = s.sequence + static_cast<std::uint32_t>(length);
            }
            // The last entry fills the hole, and i stays put so that the moved entry is examined
            // too. The test avoids moving an entry onto itself.
            if (i + 1 != flow.stored.size())
                flow.stored[i] = std::move(flow.stored.back());
            flow.stored.pop_back();
            took = true;
        }
    }
    flow.expected = e;
}

void empty_game_flow(GameFlow& flow)
{
    // A buffer that once held a large unparsed rest is not worth pinning.
    constexpr std::size_t kKeptStreamCapacity = 64 * 1024;
    flow.key = ConnectionKey{};
    flow.expected.reset();
    flow.stored.clear();
    flow.pending_bytes = 0;
    flow.gap_start.reset();
    flow.stream.clear();
    // clear() keeps the capacity, so swapping with an empty vector is what gives the memory back.
    if (flow.stream.capacity() > kKeptStreamCapacity)
        std::vector<std::uint8_t>().swap(flow.stream);
    flow.synced = false;
    flow.backlog.clear();
    flow.backlog_bytes = 0;
    flow.last_seen = 0;
    flow.time_sync_count = 0;
    flow.expansion_credit = {};
}

void reassemble_segment(GameFlow& flow, const TcpSegment& segment, std::uint64_t capture_ms, ReassembledBytes& out)
{
    out.clear();
    if (segment.syn) {
        // A SYN takes up one sequence number itself, so the first payload byte has the next one.
        // Segments stored under the former numbering would be misplaced and are dropped.
        flow.expected = segment.sequence + 1;
        flow.stored.clear();
        flow.pending_bytes = 0;
        flow.gap_start.reset();
        return;
    }

    std::span<const std::uint8_t> payload = segment.payload;
    if (!payload.empty()) {
        std::uint32_t s = segment.sequence;
        // A flow first seen in mid-stream starts at whatever payload arrives first.
        if (!flow.expected)
            flow.expected = s;
        const std::uint32_t e = *flow.expected;
        const std::int32_t ahead = sequence_difference(s, e);
        bool in_order = true;
        if (ahead < 0) {
            // A retransmission may overlap new data. With 1000 expected, 25 bytes at 990 lose
            // their first 10, and the remaining 15 move the expected number to 1015.
            const std::uint32_t old = e - s;
            if (old >= payload.size())
                return; // wholly old: no gap rules either
            payload = payload.subspan(old);
            s = e;
        } else if (ahead > 0) {
            store_segment(flow, s, payload, capture_ms);
            in_order = false;
        }
        if (in_order) {
            out.in_place = payload;
            flow.expected = s + static_cast<std::uint32_t>(payload.size());
            // Stored bytes that now follow go to out.bytes, which is read after in_place.
            if (!flow.stored.empty())
                drain_tcp_segments(flow, out.bytes);
        }
    }
    // Reached by segments without payload too, so a bare acknowledgement can end a wait that has
    // run out.
    apply_gap_rules(flow, capture_ms, out);
}

} // namespace zv
