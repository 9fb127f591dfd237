#pragma once
// Turns planned segments into captured packets of one link type, with capture
// times, ready to be fed to the packet path or written to a pcap file.

#include "podpora/pcap_file_writer.hpp"
#include "podpora/tcp_packet_builder.hpp"
#include "podpora/tcp_stream_plan.hpp"

#include <optional>
#include <vector>

namespace zv::test {

struct CaptureTiming {
    std::uint64_t start_us = 1'700'000'000'000'000;
    std::uint64_t step_us = 1'000;
};

// One packet per planned segment, in plan order; `syn_sequence` puts a SYN first.
// The template's sequence, flags and payload are replaced per segment.
std::vector<PcapRecord> capture_plan(int link_type, const TcpPacketSpec& connection, const std::vector<PlannedSegment>& plan,
    std::optional<std::uint32_t> syn_sequence = std::nullopt, CaptureTiming timing = {}, const LinkOptions& link = {});

} // namespace zv::test
