// decode_tcp_packet against tshark, a decoder written by other people, on the
// same generated pcap files.
#include "boj/ramec/tcp_segment.hpp"

#include "podpora/pcap_file_writer.hpp"
#include "podpora/tshark_fields.hpp"
#include "podpora/tcp_packet_builder.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace zv {
namespace {

using test::our_facts;
using test::tshark_facts;
using test::tshark_present;

// Makes 300 packets for one link type. The generator is passed by reference and runs on from call
// to call, so link types get different packets while the fixed seed keeps a run repeatable.
// Adding, removing or reordering a draw changes the packets after it.
std::vector<test::PcapRecord> random_packets(int link_type, std::mt19937& rng)
{
    std::vector<test::PcapRecord> out;
    std::uniform_int_distribution<int> byte(0, 255), options(0, 10), size(0, 1400), pick(0, 9);
    // 0x10 and 0x18 appear twice, so ordinary data segments are drawn more often than SYN, FIN or
    // RST ones.
    const std::uint8_t flag_choices[] = {0x10, 0x18, 0x02, 0x12, 0x11, 0x04, 0x14, 0x19, 0x10, 0x18};
    for (int i = 0; i < 300; ++i) {
        test::TcpPacketSpec spec;
        spec.source = Endpoint{{10, static_cast<std::uint8_t>(byte(rng)), static_cast<std::uint8_t>(byte(rng)), 2},
            static_cast<std::uint16_t>(1024 + byte(rng) * 200)};
        // The largest port here is 255 * 250 + 1 = 63,751, which still fits 16 bits.
        spec.destination = Endpoint{{172, 16, static_cast<std::uint8_t>(byte(rng)), 1}, static_cast<std::uint16_t>(byte(rng) * 250 + 1)};
        spec.sequence = static_cast<std::uint32_t>(rng());
        spec.acknowledgement = static_cast<std::uint32_t>(rng());
        spec.flags = flag_choices[pick(rng)];
        // Header lengths are counted in four-byte words, so options come in multiples of four: 0
        // to 12 bytes for IPv4 and 0 to 40 for TCP, where 40 fills the largest possible header.
        spec.ip_option_bytes = 4 * static_cast<std::size_t>(options(rng) % 4);
        spec.tcp_option_bytes = 4 * static_cast<std::size_t>(options(rng));
        spec.payload.resize(static_cast<std::size_t>(pick(rng) < 3 ? 0 : size(rng)));
        for (auto& b : spec.payload)
            b = static_cast<std::uint8_t>(byte(rng));
        // One packet in ten becomes UDP and one in ten a first fragment; both should be refused.
        // Variant 2 only clears the flags and stays usable, so about 240 of 300 packets remain.
        const int variant = pick(rng);
        if (variant == 0)
            spec.protocol = 17;
        if (variant == 1)
            spec.fragment_flags = 0x20;
        if (variant == 2)
            spec.fragment_flags = 0x00;
        test::LinkOptions link;
        // tshark reads link type 108 only in network order; our own tests cover the other order.
        link.loopback_big_endian = link_type == kLinkLoop || pick(rng) < 5;
        // Gives zero, one or two tags, with zero slightly likelier because four of the ten draws
        // leave no remainder.
        for (int t = pick(rng) % 3; t > 0; --t)
            link.vlan_tags.push_back(pick(rng) < 5 ? 0x8100 : 0x88A8);
        out.push_back(test::PcapRecord{test::tcp_packet(link_type, spec, link), 1'700'000'000'000'000ULL + static_cast<std::uint64_t>(i)});
    }
    return out;
}

TEST(DecodeTcpPacketAgainstTshark, GeneratedPacketsOfEveryLinkType)
{
    if (!tshark_present())
        GTEST_SKIP() << "tshark is not installed";
    std::mt19937 rng(20240601);
    // The process id keeps runs at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("zv-tshark-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (int link_type : {kLinkNull, kLinkEthernet, kLinkRaw12, kLinkRaw, kLinkLoop}) {
        const auto records = random_packets(link_type, rng);
        const std::string path = (dir / ("lt" + std::to_string(link_type) + ".pcap")).string();
        test::write_pcap_file(path, link_type, records);
        const auto theirs = tshark_facts(path);
        ASSERT_EQ(theirs.size(), records.size()) << "link type " << link_type;
        std::size_t usable = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            // The result is empty for a packet that is not usable, so the comparison also checks
            // that both decoders refuse the same packets.
            const auto ours = our_facts(link_type, records[i].bytes);
            EXPECT_EQ(ours, theirs[i]) << "link type " << link_type << ", frame " << i + 1;
            usable += ours.has_value();
        }
        // Two decoders that refuse everything would agree too. At least 151 of 300 must be usable,
        // well below the 240 or so expected.
        EXPECT_GT(usable, records.size() / 2) << "the generator should mostly make usable packets";
    }
    // After a failure the capture files stay on disk, so the frame named in the message can be
    // examined.
    if (!HasFailure())
        std::filesystem::remove_all(dir);
}

} // namespace
} // namespace zv
