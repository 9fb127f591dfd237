#pragma once
// Game connections as raw IPv4 packets: each connection keeps its own
// sequence numbers, and every frame's messages are noted in the order the
// dispatcher must see them.

#include "boj/ramec/game_message.hpp"
#include "boj/zachyt/captured_packet.hpp"
#include "podpora/tcp_packet_builder.hpp"

#include <cstdint>
#include <map>
#include <vector>

namespace zv::test {

class GameTraffic {
public:
    // A packet of `port` (the client side, to 10.0.0.1:7777 unless `server` given)
    // at `time_us` holding the given frames.
    CapturedPacket packet(std::uint16_t port, std::uint64_t time_us, const std::vector<Bytes>& frames,
                          Endpoint server = Endpoint{{10, 0, 0, 1}, 7777}, std::uint64_t source_index = 0);
    // A packet that is not IPv4/TCP (an IPv6 header).
    static CapturedPacket ipv6_packet(std::uint64_t time_us, std::uint64_t source_index = 0);

    // A frame with a code and a payload, or three time syncs near `time_ms`.
    static Bytes frame(std::uint16_t code, const Bytes& payload);
    static std::vector<Bytes> three_syncs(std::uint64_t time_ms);

private:
    std::map<std::pair<std::uint16_t, std::uint32_t>, std::uint32_t> m_next_sequence;
};

} // namespace zv::test
