#include "boj/zpracovani/pcap_reader.hpp"

#include <cerrno>

namespace zv {

namespace {

// Far above any snapshot length; a bigger record means a damaged file.
constexpr std::uint32_t max_record_bytes = 16 * 1024 * 1024;

Error format_error(const std::string& text) { return Error::from_literal(ErrorKind::Parse, text); }

} // namespace

std::uint32_t PcapReader::get32(const unsigned char* at) const
{
    if (m_swapped)
        return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
    return std::uint32_t{at[3]} << 24 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[1]} << 8 | at[0];
}

Result<PcapReader> PcapReader::open(const std::filesystem::path& path)
{
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.string().c_str(), "rb"));
    if (!f)
        return Error::from_errno(errno);
    unsigned char header[24];
    if (std::fread(header, 1, sizeof header, f.get()) != sizeof header)
        return format_error("not a pcap file: the header is cut short");
    PcapReader reader(std::move(f));
    const std::uint32_t magic = std::uint32_t{header[3]} << 24 | std::uint32_t{header[2]} << 16
                              | std::uint32_t{header[1]} << 8 | header[0];
    switch (magic) {
    case 0xA1B2C3D4: break;
    case 0xD4C3B2A1: reader.m_swapped = true; break;
    case 0xA1B23C4D: reader.m_nanoseconds = true; break;
    case 0x4D3CB2A1: reader.m_swapped = true; reader.m_nanoseconds = true; break;
    default: return format_error("not a classic pcap file (pcapng files are not read)");
    }
    reader.m_link_type = reader.get32(header + 20) & 0x0FFFFFFF;
    return reader;
}

Result<std::optional<CapturedPacket>> PcapReader::next()
{
    unsigned char header[16];
    std::size_t got = std::fread(header, 1, sizeof header, m_file.get());
    if (got == 0 && std::feof(m_file.get()))
        return std::optional<CapturedPacket>{};
    if (got != sizeof header)
        return format_error("a record header is cut short");
    const std::uint64_t seconds = get32(header);
    const std::uint64_t fraction = get32(header + 4);
    const std::uint32_t length = get32(header + 8);
    if (length > max_record_bytes)
        return format_error("a record of " + std::to_string(length) + " bytes");
    CapturedPacket packet;
    packet.data.resize(length);
    if (length != 0 && std::fread(packet.data.data(), 1, length, m_file.get()) != length)
        return format_error("a record is cut short");
    packet.capture_time = seconds * 1'000'000 + (m_nanoseconds ? fraction / 1000 : fraction);
    packet.link_type = m_link_type;
    packet.source_index = 0;
    return std::optional<CapturedPacket>{std::move(packet)};
}

} // namespace zv
