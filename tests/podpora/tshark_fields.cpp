/*
 * Reads TCP facts from a capture file by running tshark and parsing its comma-separated output,
 * and gets the same facts for a single frame from decode_tcp_packet. Both sides end as TcpFacts
 * made of strings, so they compare directly and print readably when a test fails. Frames that give
 * no facts stay in the tshark result as empty entries, which keeps position i tied to the i-th
 * output line.
 */
#include "podpora/tshark_fields.hpp"

#include "boj/ramec/tcp_segment.hpp"

#include <cstdio>
#include <cstdlib>

namespace zv::test {

std::ostream& operator<<(std::ostream& os, const TcpFacts& f)
{
    return os << f.source << ":" << f.sport << " > " << f.destination << ":" << f.dport << " seq " << f.seq << " len " << f.len
              << " syn " << f.syn << " ends " << f.ends;
}

bool tshark_present() { return std::system("tshark --version >/dev/null 2>&1") == 0; }

namespace {

std::string flag_text(const std::string& field)
{
    // tshark writes flags as 1/0 or True/False depending on its version.
    return (field == "1" || field == "True") ? "1" : "0";
}

// Empty fields are kept, including a trailing one, because callers address columns by position:
// "7,,x" gives three entries.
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

} // namespace

std::vector<std::optional<TcpFacts>> tshark_facts(const std::string& path)
{
    // The order of the -e options fixes the indices used on `f` below. Relative numbering is
    // switched off so that sequence numbers match those in the packet.
    const std::string cmd = "tshark -n -r '" + path +
        "' -o tcp.desegment_tcp_streams:FALSE -o tcp.relative_sequence_numbers:FALSE -T fields -E separator=, "
        "-e frame.number -e ip.src -e ip.dst -e tcp.srcport -e tcp.dstport -e tcp.seq_raw -e tcp.len "
        "-e tcp.flags.syn -e tcp.flags.fin -e tcp.flags.reset -e ip.flags.mf -e ip.frag_offset 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    std::vector<std::optional<TcpFacts>> out;
    // A pipe that cannot be opened gives an empty list, the same as a capture without frames.
    if (!pipe)
        return out;
    char buf[1024];
    while (std::fgets(buf, sizeof buf, pipe)) {
        std::string line(buf);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        const auto f = split(line, ',');
        // An empty source port means no TCP layer was read; a set more-fragments flag or a nonzero
        // offset marks a fragment.
        if (f.size() < 12 || f[3].empty() || flag_text(f[10]) == "1" || (f[11] != "0" && !f[11].empty())) {
            out.push_back(std::nullopt);
            continue;
        }
        // FIN and RST are merged into one fact, to match the single SegmentKind::Ends on our side.
        out.push_back(TcpFacts{f[1], f[2], f[3], f[4], f[5], f[6], flag_text(f[7]),
            (flag_text(f[8]) == "1" || flag_text(f[9]) == "1") ? "1" : "0"});
    }
    pclose(pipe);
    return out;
}

namespace {

std::string dotted(const std::array<std::uint8_t, 4>& a)
{
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." + std::to_string(a[3]);
}

} // namespace

std::optional<TcpFacts> our_facts(int link_type, const std::vector<std::uint8_t>& frame)
{
    const TcpSegment s = decode_tcp_packet(link_type, frame);
    if (s.kind == SegmentKind::Unusable)
        return std::nullopt;
    // Numbers and flags become decimal text, with `syn` as 1 or 0, since tshark's fields are
    // compared as strings.
    return TcpFacts{dotted(s.source_address), dotted(s.destination_address), std::to_string(s.source_port),
        std::to_string(s.destination_port), std::to_string(s.sequence), std::to_string(s.payload.size()),
        std::to_string(s.syn), s.kind == SegmentKind::Ends ? "1" : "0"};
}

} // namespace zv::test
