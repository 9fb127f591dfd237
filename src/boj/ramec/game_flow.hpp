#pragma once
// One direction of one TCP connection: reassembly into an ordered stream, the
// framer's buffer and the messages that wait for the connection to be chosen.

#include "boj/ramec/connection_key.hpp"
#include "boj/ramec/game_message.hpp"
#include "boj/ramec/tcp_segment.hpp"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace zv {

inline constexpr std::size_t kMaxStoredSegments = 256;
inline constexpr std::uint64_t kMaxPendingBytes = 1'048'576;
inline constexpr std::uint64_t kGapWaitMs = 1'500;

struct StoredSegment {
    std::uint32_t sequence = 0;
    std::vector<std::uint8_t> bytes;
};

// What a flow's containers may still expand to (see the stream cutter).
struct ExpansionCredit {
    std::uint64_t bytes = 0;
    std::uint64_t messages = 0;
};

// A new field needs its reset in empty_game_flow too.
struct GameFlow {
    ConnectionKey key;
    std::optional<std::uint32_t> expected;
    // Segments that start after the expected number. Kept flat: the bounds hold it to
    // 257 entries, so a scan is cheap and no hash can be flooded.
    std::vector<StoredSegment> stored;
    std::uint64_t pending_bytes = 0;
    std::optional<std::uint64_t> gap_start;
    std::vector<std::uint8_t> stream;
    bool synced = false;
    std::deque<TimedMessage> backlog;
    std::uint64_t backlog_bytes = 0;
    std::uint64_t last_seen = 0;
    std::uint32_t time_sync_count = 0;
    ExpansionCredit expansion_credit;
};

// The bytes that became contiguous in one turn. A gap jump splits them: the bytes
// before it still belong to the old stream position and are cut before the framer
// forgets its place.
// In order: before_jump, the framer's reset when jumped, in_place, bytes.
struct ReassembledBytes {
    std::vector<std::uint8_t> before_jump;
    bool jumped = false;
    // The segment's own in-order payload, left in the packet to spare a copy; valid
    // only as long as the packet's bytes.
    std::span<const std::uint8_t> in_place;
    std::vector<std::uint8_t> bytes;

    void clear()
    {
        before_jump.clear();
        jumped = false;
        in_place = {};
        bytes.clear();
    }
    bool empty() const { return !jumped && before_jump.empty() && in_place.empty() && bytes.empty(); }
};

// Makes `flow` equal to a fresh GameFlow (the key included) while keeping the
// storage of its small buffers, for reuse under another key. Every field of
// GameFlow must be reset here.
void empty_game_flow(GameFlow& flow);

// Files one segment that carries no FIN or RST, or the payload of one that does
// (the caller removes the flow afterwards). `out` is cleared first.
void reassemble_segment(GameFlow& flow, const TcpSegment& segment, std::uint64_t capture_ms, ReassembledBytes& out);

// Moves stored segments that now start at or before the expected number to `out`.
void drain_tcp_segments(GameFlow& flow, std::vector<std::uint8_t>& out);

} // namespace zv
