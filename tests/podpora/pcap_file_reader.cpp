/*
 * Loads a whole capture into memory, then walks it with one offset. The magic number in the first
 * four bytes settles both the byte order and the time unit, so it is decoded before any other
 * field. Each record's 16-byte header gives the length of the data after it, and times come out in
 * microseconds whichever unit the file uses.
 */
#include "podpora/pcap_file_reader.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zv::test {

PcapFile read_pcap_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 24)
        throw std::runtime_error("pcap file too short");
    // Always assembled little-endian, so a big-endian file starting A1 B2 C3 D4 reads as D4C3B2A1
    // and is recognised as swapped.
    const std::uint32_t magic_le = b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24);
    bool swapped;
    bool nanos;
    switch (magic_le) {
    case 0xA1B2C3D4: swapped = false, nanos = false; break;
    case 0xA1B23C4D: swapped = false, nanos = true; break;
    case 0xD4C3B2A1: swapped = true, nanos = false; break;
    case 0x4D3CB2A1: swapped = true, nanos = true; break;
    default: throw std::runtime_error("not a pcap file");
    }
    // Does no bounds check; callers make sure that four bytes exist at `at`.
    auto u32 = [&](std::size_t at) -> std::uint32_t {
        if (swapped)
            return (std::uint32_t{b[at]} << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
        return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
    };
    PcapFile file;
    file.link_type = static_cast<int>(u32(20));
    std::size_t at = 24;
    // Fewer than 16 bytes left over end the loop quietly, whereas a record with incomplete data
    // throws.
    while (at + 16 <= b.size()) {
        const std::uint64_t sec = u32(at);
        const std::uint64_t frac = u32(at + 4);
        const std::size_t caplen = u32(at + 8);
        at += 16;
        if (at + caplen > b.size())
            throw std::runtime_error("pcap record cut short");
        PcapRecord r;
        // Nanoseconds are cut, not rounded: 1999 becomes 1.
        r.captured_us = sec * 1'000'000 + (nanos ? frac / 1000 : frac);
        r.bytes.assign(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + caplen));
        file.records.push_back(std::move(r));
        at += caplen;
    }
    return file;
}

} // namespace zv::test
