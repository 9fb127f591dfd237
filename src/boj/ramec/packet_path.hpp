#pragma once
// The whole road of one captured packet up to the dispatcher: decoding, filing
// under its connection, reassembly, framing and the game-connection choice.
// Plain values in and out; times come from the packets, never from a clock.

#include "boj/ramec/connection_key.hpp"
#include "boj/ramec/flow_table.hpp"
#include "boj/ramec/game_connection.hpp"
#include "boj/ramec/game_flow.hpp"
#include "boj/ramec/game_message.hpp"
#include "boj/ramec/message_arena.hpp"
#include "boj/ramec/tcp_segment.hpp"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zv {

struct PacketStep {
    TcpSegment segment;                // kind Unusable: nothing else happened
    std::optional<ConnectionKey> key;  // present for kinds Data and Ends
    bool game_connection_packet = false;
    bool took_over = false;
    bool flow_removed = false;         // a FIN or RST ended the flow
    std::size_t dispatched = 0;        // items appended to the dispatch list
};

// What the bound on expansion dropped over a path's life.
struct ExpansionDrops {
    std::uint64_t containers = 0;
};

class PacketPath {
public:
    // Decodes one captured packet and takes it. The messages for the dispatcher are
    // appended to `to_dispatch`, each with its capture ms (captured_us / 1000).
    // They are views into the packet's bytes and the path's own storage: valid
    // until the next packet is taken, as long as the packet's bytes are.
    PacketStep take_packet(int link_type, std::span<const std::uint8_t> bytes, std::uint64_t source_index,
        std::uint64_t captured_us, std::vector<TimedMessageView>& to_dispatch);

    // The same for a segment decoded already.
    PacketStep take_segment(const TcpSegment& segment, std::uint64_t source_index, std::uint64_t capture_ms,
        std::vector<TimedMessageView>& to_dispatch);

    // Both with owned copies handed on.
    PacketStep take_packet(int link_type, std::span<const std::uint8_t> bytes, std::uint64_t source_index,
        std::uint64_t captured_us, std::vector<TimedMessage>& to_dispatch);
    PacketStep take_segment(const TcpSegment& segment, std::uint64_t source_index, std::uint64_t capture_ms,
        std::vector<TimedMessage>& to_dispatch);

    const ExpansionDrops& expansion_drops() const { return m_drops; }

    const std::optional<ConnectionKey>& game_connection() const { return m_game_connection; }
    // The status text of the game connection, "a.b.c.d:p → e.f.g.h:q", or nothing.
    std::optional<std::string> game_connection_text() const;
    const FlowTable& flows() const { return m_flows; }

    // A new capture run: no connections, no game connection.
    void reset();

private:
    void take_step(PacketStep& step, std::uint64_t source_index, std::uint64_t capture_ms,
        std::vector<TimedMessageView>& to_dispatch);

    FlowTable m_flows;
    std::optional<ConnectionKey> m_game_connection;
    ReassembledBytes m_bytes;
    std::vector<GameMessageView> m_messages;
    MessageArena m_arena;
    std::deque<TimedMessage> m_replayed;
    std::vector<TimedMessageView> m_handed;
    ExpansionDrops m_drops;
};

} // namespace zv
