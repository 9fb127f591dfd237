#pragma once
// Writes packets to a classic pcap file (microsecond times) for other tools to read.

#include <cstdint>
#include <string>
#include <vector>

namespace zv::test {

struct PcapRecord {
    std::vector<std::uint8_t> bytes;
    std::uint64_t captured_us = 0;
};

// Throws std::runtime_error when the file cannot be written.
void write_pcap_file(const std::string& path, int link_type, const std::vector<PcapRecord>& records);

} // namespace zv::test
