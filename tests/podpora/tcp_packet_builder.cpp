/*
 * Builds an IPv4/TCP packet byte by byte into a zeroed buffer, then puts a link-layer header in
 * front of it. Multi-byte fields go out in network order through put16 and put32. Each checksum is
 * computed last over its part of the packet, while its own field is still zero, so a field written
 * later would make it wrong. Length overrides change only the header fields, never the real layout
 * of the buffer.
 */
#include "podpora/tcp_packet_builder.hpp"

#include <stdexcept>

namespace zv::test {
namespace {

void put16(Bytes& b, std::size_t at, std::uint16_t v)
{
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Adds big-endian 16-bit words to a running sum, with an odd last byte counted as the high half:
// 12 34 56 gives 0x1234 + 0x5600 = 0x6834. The sum is returned unfolded so that calls can be
// chained, but only the last chunk may have an odd length.
std::uint32_t sum16(std::span<const std::uint8_t> bytes, std::uint32_t sum)
{
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        sum += (std::uint32_t{bytes[i]} << 8) | bytes[i + 1];
    if (bytes.size() % 2)
        sum += std::uint32_t{bytes.back()} << 8;
    return sum;
}

// Adding the carries can itself carry, hence the loop: 0x2FFFF becomes 0x10001, then 0x0002, and
// the complement is 0xFFFD.
std::uint16_t fold(std::uint32_t sum)
{
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

} // namespace

Bytes ipv4_tcp_packet(const TcpPacketSpec& spec)
{
    // Both header lengths are stored as 4-bit counts of 32-bit words, so a header ends on a
    // multiple of 4 and holds at most 15 * 4 = 60 bytes, 40 beyond the fixed 20.
    if (spec.ip_option_bytes % 4 || spec.ip_option_bytes > 40 || spec.tcp_option_bytes % 4 || spec.tcp_option_bytes > 40)
        throw std::invalid_argument("option bytes must be a multiple of 4, at most 40");
    const std::size_t ip_header = 20 + spec.ip_option_bytes;
    const std::size_t tcp_header = 20 + spec.tcp_option_bytes;
    Bytes p(ip_header + tcp_header + spec.payload.size(), 0);

    // A negative override means the true length: 8 option bytes make a 28-byte header, ihl 7 and a
    // first byte of 0x47. An override is cut to its low 4 bits.
    const std::size_t ihl = spec.ihl >= 0 ? static_cast<std::size_t>(spec.ihl) : ip_header / 4;
    p[0] = static_cast<std::uint8_t>(0x40 | (ihl & 0x0F));
    put16(p, 2, spec.total_length >= 0 ? static_cast<std::uint16_t>(spec.total_length) : static_cast<std::uint16_t>(p.size()));
    put16(p, 4, spec.identification);
    // The flags share 16 bits with the 13-bit offset, which counts units of 8 bytes; the default
    // 0x40 with offset 0 gives 0x4000.
    put16(p, 6, static_cast<std::uint16_t>((std::uint16_t{spec.fragment_flags} << 8) | (spec.fragment_offset & 0x1FFF)));
    p[8] = 64;
    p[9] = spec.protocol;
    for (int i = 0; i < 4; ++i) {
        p[12 + static_cast<std::size_t>(i)] = spec.source.address[static_cast<std::size_t>(i)];
        p[16 + static_cast<std::size_t>(i)] = spec.destination.address[static_cast<std::size_t>(i)];
    }
    for (std::size_t i = 20; i < ip_header; ++i)
        p[i] = 1; // NOP options
    put16(p, 10, fold(sum16(std::span(p).first(ip_header), 0)));

    const std::size_t t = ip_header;
    put16(p, t + 0, spec.source.port);
    put16(p, t + 2, spec.destination.port);
    put32(p, t + 4, spec.sequence);
    put32(p, t + 8, spec.acknowledgement);
    const std::size_t offset = spec.data_offset >= 0 ? static_cast<std::size_t>(spec.data_offset) : tcp_header / 4;
    p[t + 12] = static_cast<std::uint8_t>((offset & 0x0F) << 4);
    p[t + 13] = spec.flags;
    put16(p, t + 14, 65535);
    for (std::size_t i = t + 20; i < t + tcp_header; ++i)
        p[i] = 1;
    std::copy(spec.payload.begin(), spec.payload.end(), p.begin() + static_cast<std::ptrdiff_t>(t + tcp_header));

    // Pseudo-header checksum, so that other tools see well-formed segments.
    const std::size_t tcp_length = p.size() - ip_header;
    // Bytes 12 to 19 are the two IP addresses, which the TCP checksum covers along with the
    // protocol number and the TCP length.
    std::uint32_t sum = sum16(std::span(p).subspan(12, 8), 0);
    sum += 6 + static_cast<std::uint32_t>(tcp_length);
    sum = sum16(std::span(p).subspan(t), sum);
    put16(p, t + 16, fold(sum));
    return p;
}

Bytes wrap_link(int link_type, std::span<const std::uint8_t> ipv4, const LinkOptions& options)
{
    Bytes frame;
    switch (link_type) {
    case kLinkNull:
    case kLinkLoop:
        if (options.loopback_big_endian)
            frame = {0, 0, 0, 2};
        else
            frame = {2, 0, 0, 0};
        break;
    case kLinkRaw12:
    case kLinkRaw:
        break;
    case kLinkEthernet: {
        frame = {0x02, 0, 0, 0, 0, 1, 0x02, 0, 0, 0, 0, 2};
        for (std::uint16_t tag : options.vlan_tags) {
            frame.push_back(static_cast<std::uint8_t>(tag >> 8));
            frame.push_back(static_cast<std::uint8_t>(tag));
            frame.push_back(0x00);
            frame.push_back(0x05); // tag control: VLAN 5
        }
        frame.push_back(0x08);
        frame.push_back(0x00);
        break;
    }
    default:
        throw std::invalid_argument("unsupported link type");
    }
    frame.insert(frame.end(), ipv4.begin(), ipv4.end());
    // Padding lies behind the IP packet and outside its total length: a bare 40-byte packet makes
    // a 54-byte frame and gets 6 zeros, which a decoder must not take for payload.
    if (link_type == kLinkEthernet && frame.size() < options.ethernet_min_frame)
        frame.resize(options.ethernet_min_frame, 0);
    return frame;
}

} // namespace zv::test
