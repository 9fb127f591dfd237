#pragma once
// Reads a classic pcap file (either byte order, micro- or nanosecond times).

#include "podpora/pcap_file_writer.hpp"

#include <string>
#include <vector>

namespace zv::test {

struct PcapFile {
    int link_type = 0;
    std::vector<PcapRecord> records;
};

// Throws std::runtime_error on a missing or malformed file.
PcapFile read_pcap_file(const std::string& path);

} // namespace zv::test
