/*
 * Copies the connection template for each packet, so addresses and ports stay the same while
 * sequence, flags and payload vary. Sequence numbers are used exactly as given: adding a SYN does
 * not shift the plan's.
 */
#include "podpora/planned_capture.hpp"

namespace zv::test {

std::vector<PcapRecord> capture_plan(int link_type, const TcpPacketSpec& connection, const std::vector<PlannedSegment>& plan,
    std::optional<std::uint32_t> syn_sequence, CaptureTiming timing, const LinkOptions& link)
{
    std::vector<PcapRecord> out;
    std::uint64_t t = timing.start_us;
    if (syn_sequence) {
        TcpPacketSpec syn = connection;
        syn.sequence = *syn_sequence;
        syn.flags = kSyn;
        syn.payload.clear();
        out.push_back(PcapRecord{tcp_packet(link_type, syn, link), t});
        // The SYN takes a time step too, so the first segment is then captured at start_us +
        // step_us.
        t += timing.step_us;
    }
    for (const PlannedSegment& s : plan) {
        TcpPacketSpec spec = connection;
        spec.sequence = s.sequence;
        spec.flags = kAck | kPsh;
        spec.payload = s.bytes;
        out.push_back(PcapRecord{tcp_packet(link_type, spec, link), t});
        t += timing.step_us;
    }
    return out;
}

} // namespace zv::test
