/*
 * Writes the 24-byte file header, then a 16-byte header and the data for each record. Integers go
 * out lowest byte first through the two helpers, whatever the host's byte order, and the magic
 * number tells readers which order and time unit to expect.
 */
#include "podpora/pcap_file_writer.hpp"

#include <fstream>
#include <stdexcept>

namespace zv::test {
namespace {

void put32(std::ofstream& out, std::uint32_t v)
{
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    out.write(b, 4);
}

void put16(std::ofstream& out, std::uint16_t v)
{
    const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

} // namespace

void write_pcap_file(const std::string& path, int link_type, const std::vector<PcapRecord>& records)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot create " + path);
    put32(out, 0xA1B2C3D4);
    // Format version 2.4, followed by zero time zone and accuracy fields and the snapshot length.
    put16(out, 2);
    put16(out, 4);
    put32(out, 0);
    put32(out, 0);
    put32(out, 262144);
    put32(out, static_cast<std::uint32_t>(link_type));
    for (const PcapRecord& r : records) {
        put32(out, static_cast<std::uint32_t>(r.captured_us / 1'000'000));
        put32(out, static_cast<std::uint32_t>(r.captured_us % 1'000'000));
        // Captured and original length are equal, marking the packet as complete.
        put32(out, static_cast<std::uint32_t>(r.bytes.size()));
        put32(out, static_cast<std::uint32_t>(r.bytes.size()));
        out.write(reinterpret_cast<const char*>(r.bytes.data()), static_cast<std::streamsize>(r.bytes.size()));
    }
    // A failed write leaves the stream in its error state, so one check after the loop is enough.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace zv::test
