/*
 * Carries one captured packet from decoding to the messages ready for dispatch. Every overload
 * ends in take_step, which finds the flow, reassembles the segment, cuts the new bytes into
 * messages and lets take_packet_messages decide what is handed on. The flows and the chosen game
 * connection last from packet to packet, while the arena and m_replayed hold data for one packet
 * only. Messages handed out as views must therefore be used or copied before the next packet is
 * taken.
 */
#include "boj/ramec/packet_path.hpp"

#include "boj/ramec/stream_cutter.hpp"

namespace zv {

PacketStep PacketPath::take_packet(int link_type, std::span<const std::uint8_t> bytes, std::uint64_t source_index,
    std::uint64_t captured_us, std::vector<TimedMessageView>& to_dispatch)
{
    // Decoded straight into the step: no copy of the segment on the way.
    PacketStep step{decode_tcp_packet(link_type, bytes)};
    // Everything after decoding counts in milliseconds; the division rounds down, so 1,999
    // microseconds become 1.
    take_step(step, source_index, captured_us / 1000, to_dispatch);
    return step;
}

PacketStep PacketPath::take_packet(int link_type, std::span<const std::uint8_t> bytes, std::uint64_t source_index,
    std::uint64_t captured_us, std::vector<TimedMessage>& to_dispatch)
{
    return take_segment(decode_tcp_packet(link_type, bytes), source_index, captured_us / 1000, to_dispatch);
}

PacketStep PacketPath::take_segment(const TcpSegment& segment, std::uint64_t source_index, std::uint64_t capture_ms,
    std::vector<TimedMessage>& to_dispatch)
{
    // m_handed is only a scratch list of views, emptied again at the end so that none outlives
    // this call.
    m_handed.clear();
    const PacketStep step = take_segment(segment, source_index, capture_ms, m_handed);
    // Owned copies are made while the arena still holds this packet's bytes; the next take_step
    // may reuse them.
    for (const TimedMessageView& item : m_handed)
        to_dispatch.push_back(TimedMessage{owned_message(item.message), item.capture_ms});
    m_handed.clear();
    return step;
}

PacketStep PacketPath::take_segment(const TcpSegment& segment, std::uint64_t source_index, std::uint64_t capture_ms,
    std::vector<TimedMessageView>& to_dispatch)
{
    PacketStep step{segment};
    take_step(step, source_index, capture_ms, to_dispatch);
    return step;
}

void PacketPath::take_step(PacketStep& step, std::uint64_t source_index, std::uint64_t capture_ms,
    std::vector<TimedMessageView>& to_dispatch)
{
    // The last packet's views end here.
    if (m_arena.in_use())
        m_arena.reset();
    if (!m_replayed.empty())
        m_replayed.clear();
    const TcpSegment& segment = step.segment;
    // An unusable packet leaves step.key empty, yet it has already ended the previous packet's
    // views.
    if (segment.kind == SegmentKind::Unusable)
        return;
    // Field by field in its place, for the same reason as the segment.
    ConnectionKey& key = step.key.emplace();
    key.source_index = source_index;
    key.source.address = segment.source_address;
    key.source.port = segment.source_port;
    key.destination.address = segment.destination_address;
    key.destination.port = segment.destination_port;
    // Compared before the messages are handled, because they may change the choice; the outcome is
    // merged in below.
    step.game_connection_packet = m_game_connection && *m_game_connection == key;

    GameFlow* flow = nullptr;
    if (segment.kind == SegmentKind::Data) {
        // Only data may create a flow. A closing segment merely looks one up, so a connection that
        // was never followed does not get an entry just to be removed.
        flow = &m_flows.find_or_insert(key, m_game_connection);
        flow->last_seen = capture_ms;
    } else {
        flow = m_flows.find(key);
        // The payload of a closing segment is still part of the stream.
        if (flow && segment.payload.empty())
            flow = nullptr;
    }

    if (flow) {
        reassemble_segment(*flow, segment, capture_ms, m_bytes);
        if (!m_bytes.empty()) {
            m_messages.clear();
            // The turn is built anew for each packet, so one packet's expansion does not eat into
            // the next one's allowance.
            CutTurn turn{m_messages, m_arena, {}};
            cut_reassembled_bytes(*flow, m_bytes, turn);
            // A running total over packets, which reset() leaves as it is.
            m_drops.containers += turn.budget.containers_dropped;
            const DeliveryOutcome outcome = take_packet_messages(*flow, m_messages, capture_ms, m_game_connection,
                m_flows, to_dispatch, m_replayed);
            step.game_connection_packet = step.game_connection_packet || outcome.game_connection_packet;
            step.took_over = outcome.took_over;
            step.dispatched = outcome.dispatched;
        }
        // m_bytes outlives the call but the packet's bytes need not, so the view is dropped at
        // once.
        m_bytes.in_place = {}; // a view into this packet only
        m_messages.clear();
    }

    // Removal comes last because flow points into m_flows and the closing payload had to be
    // delivered first. The game connection is forgotten even if no flow was found for the key.
    if (segment.kind == SegmentKind::Ends) {
        step.flow_removed = m_flows.remove(key);
        if (m_game_connection && *m_game_connection == key)
            m_game_connection.reset();
    }
}

std::optional<std::string> PacketPath::game_connection_text() const
{
    if (!m_game_connection)
        return std::nullopt;
    return format_connection(*m_game_connection);
}

// Ends all views handed out so far and forgets both the flows and the chosen connection, so the
// next data segment starts a new flow.
void PacketPath::reset()
{
    m_flows.clear();
    m_game_connection.reset();
    m_arena.reset();
    m_replayed.clear();
}

} // namespace zv
