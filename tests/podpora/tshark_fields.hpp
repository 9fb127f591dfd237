#pragma once
// The TCP facts of each frame of a pcap file as tshark reads them, and the same
// facts as decode_tcp_packet reads them, for comparing two independent decoders.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zv::test {

struct TcpFacts {
    std::string source, destination;
    std::string sport, dport, seq, len, syn, ends;
    bool operator==(const TcpFacts&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TcpFacts& f);

bool tshark_present();

// One entry per frame; frames tshark does not see as unfragmented IPv4/TCP are empty.
std::vector<std::optional<TcpFacts>> tshark_facts(const std::string& path);

std::optional<TcpFacts> our_facts(int link_type, const std::vector<std::uint8_t>& frame);

} // namespace zv::test
