#pragma once
// The TCP facts of one captured packet, and the decoder that finds them.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace zv {

// An IPv4 endpoint: the address bytes as on the wire, the port in host order.
struct Endpoint {
    std::array<std::uint8_t, 4> address{};
    std::uint16_t port = 0;

    bool operator==(const Endpoint&) const = default;
};

enum class SegmentKind : std::uint8_t {
    Data = 0,     // a segment that does not end the connection, with or without payload
    Ends = 1,     // FIN or RST set
    Unusable = 2, // not an unfragmented IPv4/TCP packet; no other field is filled
};

struct TcpSegment {
    // A view into the packet's bytes: whoever keeps payload bytes copies them.
    std::span<const std::uint8_t> payload;
    std::uint32_t sequence = 0;
    std::array<std::uint8_t, 4> source_address{};
    std::uint16_t source_port = 0;
    std::array<std::uint8_t, 4> destination_address{};
    std::uint16_t destination_port = 0;
    std::uint8_t syn = 0;
    SegmentKind kind = SegmentKind::Unusable;

    Endpoint source() const { return Endpoint{source_address, source_port}; }
    Endpoint destination() const { return Endpoint{destination_address, destination_port}; }
};

// libpcap link-layer types the decoder understands.
inline constexpr int kLinkNull = 0;
inline constexpr int kLinkEthernet = 1;
inline constexpr int kLinkRaw12 = 12;
inline constexpr int kLinkRaw = 101;
inline constexpr int kLinkLoop = 108;

// Pure: no state, no allocation; anything not accepted comes back as Unusable.
TcpSegment decode_tcp_packet(int link_type, std::span<const std::uint8_t> bytes);

// "192.168.0.5:7777"
std::string format_endpoint(const Endpoint& endpoint);

} // namespace zv
