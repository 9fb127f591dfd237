// decode_tcp_packet against tshark, a decoder written by other people, on the
// same generated pcap files.
#include "boj/ramec/tcp_segment.hpp"

#include "podpora/pcap_file_writer.hpp"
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

struct Facts {
    std::string source, destination;
    std::string sport, dport, seq, len, syn, ends;
    bool operator==(const Facts&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Facts& f)
{
    return os << f.source << ":" << f.sport << " > " << f.destination << ":" << f.dport << " seq " << f.seq << " len " << f.len
              << " syn " << f.syn << " ends " << f.ends;
}

bool tshark_present() { return std::system("tshark --version >/dev/null 2>&1") == 0; }

std::string flag_text(const std::string& field)
{
    // tshark writes flags as 1/0 or True/False depending on its version.
    return (field == "1" || field == "True") ? "1" : "0";
}

std::vector<std::string> split(const std::string& line, char sep)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : line) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// One line per frame; frames tshark does not see as IPv4/TCP come back empty.
std::vector<std::optional<Facts>> tshark_facts(const std::string& path)
{
    const std::string cmd = "tshark -n -r '" + path +
        "' -o tcp.desegment_tcp_streams:FALSE -o tcp.relative_sequence_numbers:FALSE -T fields -E separator=, "
        "-e frame.number -e ip.src -e ip.dst -e tcp.srcport -e tcp.dstport -e tcp.seq_raw -e tcp.len "
        "-e tcp.flags.syn -e tcp.flags.fin -e tcp.flags.reset -e ip.flags.mf -e ip.frag_offset 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    std::vector<std::optional<Facts>> out;
    if (!pipe)
        return out;
    char buf[1024];
    while (std::fgets(buf, sizeof buf, pipe)) {
        std::string line(buf);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        const auto f = split(line, ',');
        if (f.size() < 12 || f[3].empty() || flag_text(f[10]) == "1" || (f[11] != "0" && !f[11].empty())) {
            out.push_back(std::nullopt);
            continue;
        }
        out.push_back(Facts{f[1], f[2], f[3], f[4], f[5], f[6], flag_text(f[7]),
            (flag_text(f[8]) == "1" || flag_text(f[9]) == "1") ? "1" : "0"});
    }
    pclose(pipe);
    return out;
}

std::string dotted(const std::array<std::uint8_t, 4>& a)
{
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." + std::to_string(a[3]);
}

std::optional<Facts> our_facts(int link_type, const std::vector<std::uint8_t>& frame)
{
    const TcpSegment s = decode_tcp_packet(link_type, frame);
    if (s.kind == SegmentKind::Unusable)
        return std::nullopt;
    return Facts{dotted(s.source_address), dotted(s.destination_address), std::to_string(s.source_port),
        std::to_string(s.destination_port), std::to_string(s.sequence), std::to_string(s.payload.size()),
        std::to_string(s.syn), s.kind == SegmentKind::Ends ? "1" : "0"};
}

std::vector<test::PcapRecord> random_packets(int link_type, std::mt19937& rng)
{
    std::vector<test::PcapRecord> out;
    std::uniform_int_distribution<int> byte(0, 255), options(0, 10), size(0, 1400), pick(0, 9);
    const std::uint8_t flag_choices[] = {0x10, 0x18, 0x02, 0x12, 0x11, 0x04, 0x14, 0x19, 0x10, 0x18};
    for (int i = 0; i < 300; ++i) {
        test::TcpPacketSpec spec;
        spec.source = Endpoint{{10, static_cast<std::uint8_t>(byte(rng)), static_cast<std::uint8_t>(byte(rng)), 2},
            static_cast<std::uint16_t>(1024 + byte(rng) * 200)};
        spec.destination = Endpoint{{172, 16, static_cast<std::uint8_t>(byte(rng)), 1}, static_cast<std::uint16_t>(byte(rng) * 250 + 1)};
        spec.sequence = static_cast<std::uint32_t>(rng());
        spec.acknowledgement = static_cast<std::uint32_t>(rng());
        spec.flags = flag_choices[pick(rng)];
        spec.ip_option_bytes = 4 * static_cast<std::size_t>(options(rng) % 4);
        spec.tcp_option_bytes = 4 * static_cast<std::size_t>(options(rng));
        spec.payload.resize(static_cast<std::size_t>(pick(rng) < 3 ? 0 : size(rng)));
        for (auto& b : spec.payload)
            b = static_cast<std::uint8_t>(byte(rng));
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
            const auto ours = our_facts(link_type, records[i].bytes);
            EXPECT_EQ(ours, theirs[i]) << "link type " << link_type << ", frame " << i + 1;
            usable += ours.has_value();
        }
        EXPECT_GT(usable, records.size() / 2) << "the generator should mostly make usable packets";
    }
    if (!HasFailure())
        std::filesystem::remove_all(dir);
}

} // namespace
} // namespace zv
