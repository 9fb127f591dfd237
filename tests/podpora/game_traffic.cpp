/*
 * Builds packets for tests with sequence numbers that run on from one call to the next. A
 * connection's first packet starts at 1000 and each later one where the previous payload ended (20
 * bytes: 1020), so packets must be built in stream order, whatever order they are delivered in.
 */
#include "podpora/game_traffic.hpp"

#include "podpora/game_frame_builder.hpp"

namespace zv::test {

CapturedPacket GameTraffic::packet(std::uint16_t port, std::uint64_t time_us, const std::vector<Bytes>& frames,
                                   Endpoint server, std::uint64_t source_index)
{
    TcpPacketSpec spec;
    spec.source = Endpoint{{10, 0, 0, 2}, port};
    spec.destination = server;
    std::uint32_t key = std::uint32_t{server.address[3]} << 16 | server.port;
    auto [it, fresh] = m_next_sequence.try_emplace({port, key}, 1000u);
    spec.sequence = it->second;
    for (const auto& f : frames)
        spec.payload.insert(spec.payload.end(), f.begin(), f.end());
    it->second += static_cast<std::uint32_t>(spec.payload.size());
    CapturedPacket p;
    p.data = ipv4_tcp_packet(spec);
    p.capture_time = time_us;
    p.link_type = 101;
    p.source_index = source_index;
    return p;
}

CapturedPacket GameTraffic::ipv6_packet(std::uint64_t time_us, std::uint64_t source_index)
{
    CapturedPacket p;
    p.data = Bytes(60, 0);
    // Version 6 in the high nibble; byte 6 still names TCP as the next header.
    p.data[0] = 0x60;
    p.data[6] = 6;
    p.capture_time = time_us;
    p.link_type = 101;
    p.source_index = source_index;
    return p;
}

Bytes GameTraffic::frame(std::uint16_t code, const Bytes& payload) { return game_frame(code, payload); }

std::vector<Bytes> GameTraffic::three_syncs(std::uint64_t time_ms)
{
    auto t = static_cast<std::int64_t>(time_ms);
    return {time_sync_frame(t), time_sync_frame(t), time_sync_frame(t)};
}

} // namespace zv::test
