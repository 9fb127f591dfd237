/*
 * Packets built by the test helpers go through decode_tcp_packet, and the tests pin down which
 * bytes count as TCP payload and which packets are refused as Unusable. A test starts from one
 * plain description, changes one property, builds the bytes and compares the decoded kind,
 * sequence, ports and payload. The expectations cover the link header, then the IPv4 header with
 * its length and fragment fields, then the TCP header. The payload only refers to the packet's
 * bytes, so a test that reads its contents keeps the packet in a named variable.
 */
#include "boj/ramec/tcp_segment.hpp"

#include "podpora/tcp_packet_builder.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zv {
namespace {

using test::Bytes;
using test::TcpPacketSpec;

// The common starting point: no payload and no options, so the IPv4 packet is 20 + 20 = 40 bytes
// and decodes as Data. Tests change a field or two, so a different result can be traced to that
// change. Altering these values breaks the literal sequence, ports and sizes expected below.
TcpPacketSpec bare_spec()
{
    TcpPacketSpec spec;
    spec.source = Endpoint{{192, 168, 0, 5}, 50123};
    spec.destination = Endpoint{{10, 0, 0, 1}, 7777};
    // Four different bytes with the top bit set, so a wrong byte order or a signed reading gives
    // another number.
    spec.sequence = 0xDEADBEEF;
    spec.flags = test::kAck;
    return spec;
}

TEST(DecodeTcpPacket, RawPacketOfFortyBytesIsABareSegment)
{
    const Bytes p = test::tcp_packet(kLinkRaw, bare_spec());
    ASSERT_EQ(p.size(), 40u);
    const TcpSegment s = decode_tcp_packet(kLinkRaw, p);
    EXPECT_EQ(s.kind, SegmentKind::Data);
    EXPECT_TRUE(s.payload.empty());
    EXPECT_EQ(s.sequence, 0xDEADBEEFu);
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    EXPECT_EQ(s.source(), (Endpoint{{192, 168, 0, 5}, 50123}));
    EXPECT_EQ(s.destination(), (Endpoint{{10, 0, 0, 1}, 7777}));
    EXPECT_EQ(s.syn, 0);
}

TEST(DecodeTcpPacket, FlagsGiveKindAndSyn)
{
    struct Case {
        std::uint8_t flags;
        SegmentKind kind;
        std::uint8_t syn;
    };
    // FIN (0x01) or RST (0x04) makes the kind Ends whatever else is set, and SYN (0x02) alone
    // decides syn. The last row is 0x80 + 0x40 + 0x20 + 0x08, so it has none of those three bits
    // and must stay plain Data.
    const Case cases[] = {
        {0x11, SegmentKind::Ends, 0}, // FIN+ACK
        {0x04, SegmentKind::Ends, 0}, // RST
        {0x14, SegmentKind::Ends, 0}, // RST+ACK
        {0x02, SegmentKind::Data, 1}, // SYN
        {0x12, SegmentKind::Data, 1}, // SYN+ACK
        {0x18, SegmentKind::Data, 0}, // PSH+ACK
        {0xE8, SegmentKind::Data, 0}, // URG, ECE, CWR, PSH only
    };
    for (const Case& c : cases) {
        TcpPacketSpec spec = bare_spec();
        spec.flags = c.flags;
        // The packet is a temporary that is gone after this line, so the checks below use only
        // kind and syn and leave the payload alone.
        const TcpSegment s = decode_tcp_packet(kLinkRaw, test::tcp_packet(kLinkRaw, spec));
        EXPECT_EQ(s.kind, c.kind) << int(c.flags);
        EXPECT_EQ(s.syn, c.syn) << int(c.flags);
    }
}

TEST(DecodeTcpPacket, EveryLinkTypeFindsThePayload)
{
    struct Case {
        std::string name;
        int link_type;
        test::LinkOptions options;
    };
    // Loopback headers are tried with the address family in both byte orders. Each VLAN tag adds
    // four bytes to the Ethernet header, so five tags move IPv4 to byte 14 + 20 = 34, which a
    // decoder with room for only one or two tags would miss.
    const Case cases[] = {
        {"null little-endian family", kLinkNull, {}},
        {"null big-endian family", kLinkNull, {.loopback_big_endian = true}},
        {"loop little-endian family", kLinkLoop, {}},
        {"loop big-endian family", kLinkLoop, {.loopback_big_endian = true}},
        {"raw 12", kLinkRaw12, {}},
        {"raw 101", kLinkRaw, {}},
        {"ethernet", kLinkEthernet, {}},
        {"ethernet, two tags", kLinkEthernet, {.vlan_tags = {0x88A8, 0x8100}}},
        {"ethernet, five tags", kLinkEthernet, {.vlan_tags = {0x8100, 0x8100, 0x88A8, 0x8100, 0x8100}}},
    };
    for (const Case& c : cases) {
        TcpPacketSpec spec = bare_spec();
        spec.payload = {1, 2, 3, 4, 5, 6, 7};
        // Options lengthen both headers: IPv4 becomes 28 bytes and TCP 32, so the payload starts
        // 60 bytes after the link header. A decoder that assumed 20-byte headers would return
        // option bytes as payload.
        spec.ip_option_bytes = 8;
        spec.tcp_option_bytes = 12;
        const Bytes frame = test::tcp_packet(c.link_type, spec, c.options); // the payload is a view into it
        const TcpSegment s = decode_tcp_packet(c.link_type, frame);
        ASSERT_EQ(s.kind, SegmentKind::Data) << c.name;
        EXPECT_EQ(Bytes(s.payload.begin(), s.payload.end()), spec.payload) << c.name;
        EXPECT_EQ(s.destination().port, 7777) << c.name;
    }
}

TEST(DecodeTcpPacket, EthernetPaddingIsNotPayload)
{
    // Four payload bytes leave the frame below the Ethernet minimum. The IPv4 total length of 20 +
    // 20 + 4 = 44 is what tells the decoder to stop before the padding.
    TcpPacketSpec spec = bare_spec();
    spec.payload = {9, 8, 7, 6};
    const Bytes frame = test::tcp_packet(kLinkEthernet, spec);
    ASSERT_EQ(frame.size(), 60u); // 14 + 44 + 2 bytes of padding
    const TcpSegment s = decode_tcp_packet(kLinkEthernet, frame);
    EXPECT_EQ(Bytes(s.payload.begin(), s.payload.end()), (Bytes{9, 8, 7, 6}));
}

TEST(DecodeTcpPacket, TwoTagsPutIpv4AtByte22)
{
    TcpPacketSpec spec = bare_spec();
    const Bytes frame = test::tcp_packet(kLinkEthernet, spec, {.vlan_tags = {0x88A8, 0x8100}});
    // Checks the builder first: 0x45 is version 4 with a five-word header, found at 14 + 2 * 4 =
    // 22. Otherwise a misplaced header would look like a decoder error.
    ASSERT_EQ(frame[22], 0x45);
    EXPECT_EQ(decode_tcp_packet(kLinkEthernet, frame).sequence, 0xDEADBEEFu);
}

TEST(DecodeTcpPacket, TotalLengthDecidesWhereThePacketEnds)
{
    struct Case {
        std::string name;
        int total_length;
        std::size_t payload;
    };
    // 20 + 20 header bytes and 10 payload bytes captured.
    const Case cases[] = {
        {"zero means all captured", 0, 10},
        {"exact", 50, 10},
        {"shorter cuts the payload", 45, 5},
        {"longer than captured means all captured", 1500, 10},
        {"header only", 40, 0},
    };
    for (const Case& c : cases) {
        TcpPacketSpec spec = bare_spec();
        spec.payload = Bytes(10, 0xAB);
        spec.total_length = c.total_length;
        const Bytes packet = test::tcp_packet(kLinkRaw, spec);
        const TcpSegment s = decode_tcp_packet(kLinkRaw, packet);
        ASSERT_EQ(s.kind, SegmentKind::Data) << c.name;
        EXPECT_EQ(s.payload.size(), c.payload) << c.name;
    }
}

TEST(DecodeTcpPacket, DataOffsetBeyondTheBytesGivesAnEmptyPayload)
{
    TcpPacketSpec spec = bare_spec();
    // An offset of 15 words claims a 60-byte TCP header where only 20 bytes exist. The payload
    // start then lies past the end, and the result must be an empty payload, not a refusal or a
    // wrapped length.
    spec.data_offset = 15;
    const TcpSegment s = decode_tcp_packet(kLinkRaw, test::tcp_packet(kLinkRaw, spec));
    EXPECT_EQ(s.kind, SegmentKind::Data);
    EXPECT_TRUE(s.payload.empty());
    EXPECT_EQ(s.sequence, 0xDEADBEEFu);
}

TEST(DecodeTcpPacket, FragmentsAndDontFragment)
{
    struct Case {
        std::uint8_t flags;
        std::uint16_t offset;
        SegmentKind kind;
    };
    // A fragment does not hold a whole segment: a non-zero offset means the bytes are not the
    // start of one, and the more-fragments bit means the rest is elsewhere. Even the first
    // fragment is refused, though it has the TCP header. 0x1FFF is the largest value of the 13-bit
    // offset.
    const Case cases[] = {
        {0x00, 0, SegmentKind::Data},
        {0x40, 0, SegmentKind::Data},     // don't fragment
        {0x80, 0, SegmentKind::Data},     // reserved bit
        {0x20, 0, SegmentKind::Unusable}, // more fragments
        {0x00, 1, SegmentKind::Unusable},
        {0x40, 0x1FFF, SegmentKind::Unusable},
    };
    for (const Case& c : cases) {
        TcpPacketSpec spec = bare_spec();
        spec.fragment_flags = c.flags;
        spec.fragment_offset = c.offset;
        EXPECT_EQ(decode_tcp_packet(kLinkRaw, test::tcp_packet(kLinkRaw, spec)).kind, c.kind)
            << int(c.flags) << " " << c.offset;
    }
}

TEST(DecodeTcpPacket, UnusablePackets)
{
    using Mutate = std::function<void(Bytes&)>;
    struct Case {
        std::string name;
        int link_type;
        Mutate mutate;
    };
    const auto spec_with = [](std::function<void(TcpPacketSpec&)> f) {
        TcpPacketSpec spec = bare_spec();
        f(spec);
        return test::ipv4_tcp_packet(spec);
    };
    // Each row damages one thing in a packet that would otherwise decode. In raw packets byte 0
    // holds version and header length, bytes 2 and 3 the total length, byte 9 the protocol, and
    // byte 32 (20 + 12) the TCP data offset. A total length of 19 is refused because it cannot
    // cover the 20-byte IPv4 header, unlike zero, which is accepted above.
    const Case cases[] = {
        {"ipv6 ethertype", kLinkEthernet, [](Bytes& b) { b[12] = 0x86, b[13] = 0xDD; }},
        {"arp ethertype", kLinkEthernet, [](Bytes& b) { b[12] = 0x08, b[13] = 0x06; }},
        {"ethernet shorter than a header", kLinkEthernet, [](Bytes& b) { b.resize(13); }},
        {"ethernet with nothing after the type", kLinkEthernet, [](Bytes& b) { b.resize(14); }},
        {"vlan tag cut short", kLinkEthernet, [](Bytes& b) { b[12] = 0x81, b[13] = 0x00, b.resize(17); }},
        {"loopback ipv6 family", kLinkNull, [](Bytes& b) { b[0] = 30; }},
        {"loopback family in the middle", kLinkLoop, [](Bytes& b) { b[0] = 0, b[1] = 2; }},
        {"loopback shorter than its header", kLinkLoop, [](Bytes& b) { b.resize(3); }},
        {"link type 113", 113, [](Bytes&) {}},
        {"link type -1", -1, [](Bytes&) {}},
        {"version 6", kLinkRaw, [](Bytes& b) { b[0] = 0x65; }},
        {"ihl 4", kLinkRaw, [](Bytes& b) { b[0] = 0x44; }},
        {"udp", kLinkRaw, [](Bytes& b) { b[9] = 17; }},
        {"nine bytes", kLinkRaw, [](Bytes& b) { b.resize(9); }},
        {"empty", kLinkRaw, [](Bytes& b) { b.clear(); }},
        {"ip header longer than the packet", kLinkRaw, [](Bytes& b) { b[0] = 0x4F; }},
        {"tcp shorter than 14 bytes", kLinkRaw, [](Bytes& b) { b.resize(33); }},
        {"data offset 4", kLinkRaw, [](Bytes& b) { b[32] = 0x40; }},
        {"total length of 19", kLinkRaw, [](Bytes& b) { b[2] = 0, b[3] = 19; }},
    };
    for (const Case& c : cases) {
        // The two unknown link types get an intact raw packet, so only the number passed to the
        // decoder can cause the refusal. A minimum frame of 0 turns padding off, leaving the frame
        // at its natural length before the row changes it.
        Bytes frame = test::wrap_link(c.link_type == 113 || c.link_type == -1 ? kLinkRaw : c.link_type,
            spec_with([](TcpPacketSpec&) {}), {.ethernet_min_frame = 0});
        c.mutate(frame);
        EXPECT_EQ(decode_tcp_packet(c.link_type, frame).kind, SegmentKind::Unusable) << c.name;
    }
}

TEST(DecodeTcpPacket, TcpHeaderOfFourteenBytesIsEnough)
{
    Bytes p = test::ipv4_tcp_packet(bare_spec());
    // 20 bytes of IPv4 and 14 of TCP reach just through the flags byte, the last one needed for
    // ports, sequence, data offset and flags. One byte less is refused in the table above. The
    // data offset still claims 20 bytes, so the payload must come out empty.
    p.resize(34);
    // The stated length is cut to match, so the short TCP header does not depend on the capture
    // being shorter than the packet.
    p[2] = 0, p[3] = 34;
    const TcpSegment s = decode_tcp_packet(kLinkRaw, p);
    EXPECT_EQ(s.kind, SegmentKind::Data);
    EXPECT_TRUE(s.payload.empty());
}

TEST(FormatEndpoint, DottedAddressAndPort)
{
    EXPECT_EQ(format_endpoint(Endpoint{{192, 168, 0, 5}, 7777}), "192.168.0.5:7777");
    EXPECT_EQ(format_endpoint(Endpoint{{10, 0, 0, 1}, 0}), "10.0.0.1:0");
    EXPECT_EQ(format_endpoint(Endpoint{{255, 255, 255, 255}, 65535}), "255.255.255.255:65535");
}

} // namespace
} // namespace zv
