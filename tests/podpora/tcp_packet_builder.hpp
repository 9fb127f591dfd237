#pragma once
// IPv4/TCP packets with given endpoints, sequence numbers and flags, wrapped in
// the link layers the capture sources deliver.

#include "boj/ramec/tcp_segment.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace zv::test {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kFin = 0x01;
inline constexpr std::uint8_t kSyn = 0x02;
inline constexpr std::uint8_t kRst = 0x04;
inline constexpr std::uint8_t kPsh = 0x08;
inline constexpr std::uint8_t kAck = 0x10;

struct TcpPacketSpec {
    Endpoint source{{10, 0, 0, 2}, 50000};
    Endpoint destination{{10, 0, 0, 1}, 7777};
    std::uint32_t sequence = 0;
    std::uint32_t acknowledgement = 0;
    std::uint8_t flags = kAck | kPsh;
    Bytes payload;
    std::size_t ip_option_bytes = 0;  // multiple of 4, at most 40
    std::size_t tcp_option_bytes = 0; // multiple of 4, at most 40
    std::uint16_t identification = 1;
    std::uint8_t fragment_flags = 0x40; // DF
    std::uint16_t fragment_offset = 0;
    std::uint8_t protocol = 6;
    // Overrides of header fields, for broken packets.
    int total_length = -1;
    int ihl = -1;
    int data_offset = -1;
};

// The IPv4 packet with its TCP segment; checksums filled in.
Bytes ipv4_tcp_packet(const TcpPacketSpec& spec);

struct LinkOptions {
    bool loopback_big_endian = false;         // family 00 00 00 02 instead of 02 00 00 00
    std::vector<std::uint16_t> vlan_tags;     // EtherTypes of the tags, e.g. 0x88A8, 0x8100
    std::size_t ethernet_min_frame = 60;      // padded with zeros up to this size (0: no padding)
};

// The IPv4 packet behind the link-layer header of `link_type` (0, 1, 12, 101, 108).
Bytes wrap_link(int link_type, std::span<const std::uint8_t> ipv4, const LinkOptions& options = {});

inline Bytes tcp_packet(int link_type, const TcpPacketSpec& spec, const LinkOptions& options = {})
{
    return wrap_link(link_type, ipv4_tcp_packet(spec), options);
}

} // namespace zv::test
