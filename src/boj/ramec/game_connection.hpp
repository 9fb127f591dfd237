#pragma once
// Which connection is the game's: counted time-sync messages, the takeover rule
// and the backlog that waits for a connection to be chosen.

#include "boj/ramec/connection_key.hpp"
#include "boj/ramec/flow_table.hpp"
#include "boj/ramec/game_flow.hpp"
#include "boj/ramec/game_message.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <optional>
#include <vector>

namespace zv {

inline constexpr std::uint16_t kTimeSyncCode = 54;
inline constexpr std::uint64_t kTimeSyncTolerance = 86'400'000;
inline constexpr std::uint32_t kTimeSyncsToChoose = 3;
inline constexpr std::uint64_t kTakeoverQuietMs = 5'000;
inline constexpr std::uint64_t kMaxBacklogBytes = 2'097'152;
// Each waiting message costs more than its payload; counting this much per item
// keeps a flood of empty messages as bounded as a flood of large ones.
inline constexpr std::uint64_t kBacklogItemOverhead = 64;

// Code 54 with exactly 8 bytes whose server time lies within a day of the capture time.
bool is_valid_time_sync(GameMessageView message, std::uint64_t capture_ms);

// The distance between a server time and a capture time, without overflow.
bool within_time_sync_tolerance(std::int64_t server_ms, std::uint64_t capture_ms);

std::uint64_t backlog_cost(const GameMessage& message);
std::uint64_t backlog_cost(GameMessageView message);

struct DeliveryOutcome {
    bool game_connection_packet = false; // the flow was, or just became, the game connection
    bool took_over = false;              // this packet made it the game connection
    std::size_t dispatched = 0;          // messages appended to the dispatch list, live and replayed
};

// Takes the messages cut from one packet of `flow`. Messages for the
// dispatcher are appended to `to_dispatch` in order, each with the capture
// time it must be handed over with; a replayed backlog is moved to `replayed`,
// which its views point into (so it must outlive them). Messages that wait
// are copied into the backlog, which is trimmed as they come.
DeliveryOutcome take_packet_messages(GameFlow& flow, std::span<const GameMessageView> messages, std::uint64_t capture_ms,
    std::optional<ConnectionKey>& game_connection, const FlowTable& table, std::vector<TimedMessageView>& to_dispatch,
    std::deque<TimedMessage>& replayed);

// The same with owned messages (moved out of `messages`) and owned copies handed on.
DeliveryOutcome take_packet_messages(GameFlow& flow, std::vector<GameMessage>& messages, std::uint64_t capture_ms,
    std::optional<ConnectionKey>& game_connection, const FlowTable& table, std::vector<TimedMessage>& to_dispatch);

} // namespace zv
