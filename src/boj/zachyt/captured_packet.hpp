#pragma once
// One captured packet on its way from a capture thread to the processing thread.

#include <cstdint>
#include <span>
#include <vector>

namespace zv {

// libpcap link-layer type of a bare IPv4 datagram.
inline constexpr std::uint32_t link_type_raw_ip = 101;

// A packet where it lies: in a slab of the packet channel, or in a
// CapturedPacket.
struct PacketView {
    // Exactly the captured bytes: from the IPv4 header for the raw-socket
    // source, from the link-layer header for the libpcap source.
    std::span<const std::uint8_t> data;
    // The address's or device's position in its source's list; the same
    // number as in the capture thread's name.
    std::uint64_t source_index = 0;
    // Microseconds since 1970-01-01 00:00 UTC.
    std::uint64_t capture_time = 0;
    std::uint32_t link_type = 0;
};

// A packet that owns its bytes, for tests and the tools.
struct CapturedPacket {
    std::vector<std::uint8_t> data;
    std::uint64_t source_index = 0;
    std::uint64_t capture_time = 0;
    std::uint32_t link_type = 0;

    operator PacketView() const { return PacketView{data, source_index, capture_time, link_type}; }
};

} // namespace zv
