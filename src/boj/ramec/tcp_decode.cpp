/*
 * Turns the raw bytes of a captured packet into a TcpSegment by peeling off one layer after
 * another: link header, IPv4 header, TCP header. Lengths are checked before the fields they cover
 * are read, and a failed check returns the segment at its default kind, Unusable. The fields are
 * filled once the last check has passed. The payload is a view into the caller's bytes and lives
 * no longer than they do.
 */
#include "boj/ramec/tcp_segment.hpp"

#include <cstddef>
#include <cstring>

namespace zv {
namespace {

std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

std::uint32_t be32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

constexpr std::uint16_t kEtherIpv4 = 0x0800;
constexpr std::uint16_t kEtherVlan = 0x8100;
constexpr std::uint16_t kEtherQinQ = 0x88A8;

// Where the IPv4 packet starts, or -1 when the link layer rules it out.
std::ptrdiff_t ipv4_start(int link_type, std::span<const std::uint8_t> bytes)
{
    const std::size_t size = bytes.size();
    switch (link_type) {
    case kLinkNull:
    case kLinkLoop: {
        if (size < 4)
            return -1;
        // The family is written in the capturing host's byte order, which a file does not record.
        const bool little = bytes[0] == 2 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0;
        const bool big = bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 2;
        return (little || big) ? 4 : -1;
    }
    case kLinkRaw12:
    case kLinkRaw:
        return 0;
    case kLinkEthernet: {
        if (size < 14)
            return -1;
        std::size_t type_at = 12;
        std::uint16_t type = be16(&bytes[type_at]);
        // A VLAN tag is four bytes long, so the next type field lies four bytes on, and stacked
        // tags are walked one by one. With one tag the type is read at 16 and IPv4 starts at 18.
        while (type == kEtherVlan || type == kEtherQinQ) {
            type_at += 4;
            if (type_at + 2 > size)
                return -1;
            type = be16(&bytes[type_at]);
        }
        if (type != kEtherIpv4 || type_at + 2 >= size)
            return -1;
        return static_cast<std::ptrdiff_t>(type_at + 2);
    }
    default:
        return -1;
    }
}

} // namespace

TcpSegment decode_tcp_packet(int link_type, std::span<const std::uint8_t> bytes)
{
    // One result, written in place field by field: a second local or a
    // byte-wise copy makes the caller's wide loads wait on narrow stores.
    TcpSegment segment;
    const std::ptrdiff_t start = ipv4_start(link_type, bytes);
    if (start < 0)
        return segment;

    const std::uint8_t* ip = bytes.data() + start;
    const std::size_t n = bytes.size() - static_cast<std::size_t>(start);
    if (n < 1 || (ip[0] >> 4) != 4)
        return segment;
    const std::size_t header = std::size_t{ip[0] & 0x0Fu} * 4;
    // The length test must come before ip[9], the protocol byte, where 6 means TCP.
    if (header < 20 || n < 10 || ip[9] != 6)
        return segment;
    const bool more_fragments = (ip[6] & 0x20) != 0;
    const std::uint16_t fragment_offset = be16(&ip[6]) & 0x1FFF;
    if (more_fragments || fragment_offset != 0)
        return segment;

    // A total length of 0 (segmentation offload) or one past the captured bytes means "all captured".
    const std::size_t total = be16(&ip[2]);
    // A total length below the captured size cuts off link padding: a 40-byte packet in a 60-byte
    // Ethernet frame gives n = 46 and usable = 40, so the 6 padding bytes never pass for payload.
    const std::size_t usable = (total > 0 && total < n) ? total : n;
    if (usable < 20 || usable < header)
        return segment;

    const std::uint8_t* tcp = ip + header;
    const std::size_t tcp_size = usable - header;
    // Fourteen bytes reach just through the flags byte, the last TCP header field read here.
    if (tcp_size < 14)
        return segment;
    const std::size_t data_offset = tcp[12] >> 4;
    if (data_offset < 5)
        return segment;
    const std::size_t tcp_header = data_offset * 4;

    // A header that fills or exceeds the captured bytes leaves the payload empty; the segment
    // still counts.
    if (tcp_size > tcp_header)
        segment.payload = std::span<const std::uint8_t>(tcp + tcp_header, tcp_size - tcp_header);
    segment.sequence = be32(&tcp[4]);
    std::memcpy(segment.source_address.data(), ip + 12, 4);
    std::memcpy(segment.destination_address.data(), ip + 16, 4);
    segment.source_port = be16(&tcp[0]);
    segment.destination_port = be16(&tcp[2]);
    const std::uint8_t flags = tcp[13];
    segment.syn = (flags & 0x02) ? 1 : 0;
    segment.kind = (flags & (0x01 | 0x04)) ? SegmentKind::Ends : SegmentKind::Data;
    return segment;
}

std::string format_endpoint(const Endpoint& endpoint)
{
    std::string text;
    text.reserve(21);
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            text += '.';
        text += std::to_string(endpoint.address[i]);
    }
    text += ':';
    text += std::to_string(endpoint.port);
    return text;
}

} // namespace zv
