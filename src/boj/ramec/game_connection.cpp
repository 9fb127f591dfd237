/*
 * Decides which flow is the game connection and what reaches the dispatcher. Each packet's
 * messages go through take_packet_messages, which counts valid time syncs, passes messages of the
 * chosen flow straight on, and stores those of other flows in a bounded backlog. A flow with
 * enough time syncs takes over when there is no active game connection, and its backlog is then
 * replayed in order.
 */
#include "boj/ramec/game_connection.hpp"

namespace zv {

bool within_time_sync_tolerance(std::int64_t server_ms, std::uint64_t capture_ms)
{
    if (server_ms < 0) {
        // Adding 1 before negating avoids overflow at the lowest 64-bit value.
        const std::uint64_t magnitude = static_cast<std::uint64_t>(-(server_ms + 1)) + 1;
        // The distance is the sum of both numbers; subtracting from the limit instead keeps that
        // sum from overflowing.
        return capture_ms <= kTimeSyncTolerance && magnitude <= kTimeSyncTolerance - capture_ms;
    }
    const std::uint64_t server = static_cast<std::uint64_t>(server_ms);
    const std::uint64_t distance = server >= capture_ms ? server - capture_ms : capture_ms - server;
    return distance <= kTimeSyncTolerance;
}

bool is_valid_time_sync(GameMessageView message, std::uint64_t capture_ms)
{
    if (message.code != kTimeSyncCode || message.payload.size() != 8)
        return false;
    std::uint64_t raw = 0;
    // Little-endian: the last byte is the highest, so bytes 1, 2 and six zeros give 513.
    for (int i = 7; i >= 0; --i)
        raw = (raw << 8) | message.payload[static_cast<std::size_t>(i)];
    return within_time_sync_tolerance(static_cast<std::int64_t>(raw), capture_ms);
}

std::uint64_t backlog_cost(GameMessageView message) { return message.payload.size() + kBacklogItemOverhead; }

std::uint64_t backlog_cost(const GameMessage& message) { return message.payload.size() + kBacklogItemOverhead; }

DeliveryOutcome take_packet_messages(GameFlow& flow, std::span<const GameMessageView> messages, std::uint64_t capture_ms,
    std::optional<ConnectionKey>& game_connection, const FlowTable& table, std::vector<TimedMessageView>& to_dispatch,
    std::deque<TimedMessage>& replayed)
{
    DeliveryOutcome outcome;
    // Counted before the choice below, so the packet with the third time sync can itself trigger
    // the takeover.
    for (const GameMessageView& m : messages)
        if (is_valid_time_sync(m, capture_ms))
            ++flow.time_sync_count;

    if (game_connection && *game_connection == flow.key) {
        for (const GameMessageView& m : messages)
            to_dispatch.push_back(TimedMessageView{m, capture_ms});
        outcome.dispatched = messages.size();
        outcome.game_connection_packet = true;
        return outcome;
    }

    for (const GameMessageView& m : messages) {
        flow.backlog_bytes += backlog_cost(m);
        flow.backlog.push_back(TimedMessage{owned_message(m), capture_ms});
        // Drops the oldest first. At 64 per item, even empty messages stop at 32,768; a message
        // above the limit on its own empties the backlog, itself included.
        while (flow.backlog_bytes > kMaxBacklogBytes && !flow.backlog.empty()) {
            flow.backlog_bytes -= backlog_cost(flow.backlog.front().message);
            flow.backlog.pop_front();
        }
    }

    if (flow.time_sync_count < kTimeSyncsToChoose)
        return outcome;
    if (game_connection) {
        if (const GameFlow* current = table.find(*game_connection)) {
            // A capture time at or before the last packet counts as no quiet. If that packet came
            // at 10,000, a takeover waits at 14,999 and succeeds at 15,000. A game connection gone
            // from the table holds nothing back.
            const std::uint64_t quiet = capture_ms > current->last_seen ? capture_ms - current->last_seen : 0;
            if (quiet < kTakeoverQuietMs)
                return outcome;
        }
    }
    game_connection = flow.key;
    outcome.took_over = true;
    outcome.game_connection_packet = true;
    // The backlog already includes this packet's messages, so they are not added separately.
    outcome.dispatched = flow.backlog.size();
    replayed.clear();
    // Swapped out before the views are made, since they point into `replayed`.
    replayed.swap(flow.backlog);
    for (const TimedMessage& item : replayed)
        to_dispatch.push_back(TimedMessageView{item.message, item.capture_ms});
    flow.backlog_bytes = 0;
    return outcome;
}

DeliveryOutcome take_packet_messages(GameFlow& flow, std::vector<GameMessage>& messages, std::uint64_t capture_ms,
    std::optional<ConnectionKey>& game_connection, const FlowTable& table, std::vector<TimedMessage>& to_dispatch)
{
    std::vector<GameMessageView> views(messages.begin(), messages.end());
    std::vector<TimedMessageView> handed;
    std::deque<TimedMessage> replayed;
    const DeliveryOutcome outcome =
        take_packet_messages(flow, views, capture_ms, game_connection, table, handed, replayed);
    // Copied while `messages` and `replayed` still hold the data behind the views.
    for (const TimedMessageView& item : handed)
        to_dispatch.push_back(TimedMessage{owned_message(item.message), item.capture_ms});
    messages.clear();
    return outcome;
}

} // namespace zv
