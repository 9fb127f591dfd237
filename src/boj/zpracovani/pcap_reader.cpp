#include "boj/zpracovani/pcap_reader.hpp"

#include <cerrno>
#include <cstring>

namespace zv {

namespace {

// Far above any snapshot length; a bigger record means a damaged file.
constexpr std::uint32_t max_record_bytes = 16 * 1024 * 1024;
constexpr std::size_t block_bytes = 256 * 1024;
constexpr std::size_t record_header_bytes = 16;

Error format_error(const std::string& text) { return Error::from_literal(ErrorKind::Parse, text); }

} // namespace

PcapReader::PcapReader(std::unique_ptr<std::FILE, FileCloser> file)
    : m_file(std::move(file)), m_block(std::make_unique_for_overwrite<std::uint8_t[]>(block_bytes)),
      m_block_size(block_bytes)
{
    static_assert(block_bytes >= packet_slab_bytes, "a slab's block must fit the reader's block");
}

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
    // The blocks are our own buffer; a second one in stdio would only copy.
    // Set before the first read: a buffer switched later loses what it held
    // on some C libraries.
    std::setvbuf(f.get(), nullptr, _IONBF, 0);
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

Result<bool> PcapReader::have(std::size_t bytes)
{
    if (m_end - m_begin >= bytes)
        return true;
    // Views handed out before this call end here: the rest moves to the front.
    if (m_begin > 0) {
        std::memmove(m_block.get(), m_block.get() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    if (bytes > m_block_size) {
        auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
        std::memcpy(bigger.get(), m_block.get(), m_end);
        m_block = std::move(bigger);
        m_block_size = bytes;
    }
    while (m_end < bytes && !m_eof) {
        const std::size_t got = std::fread(m_block.get() + m_end, 1, m_block_size - m_end, m_file.get());
        m_end += got;
        if (got == 0) {
            if (std::ferror(m_file.get()))
                return Error::from_errno(errno);
            m_eof = true;
        }
    }
    return m_end >= bytes;
}

Result<std::optional<PacketView>> PcapReader::next()
{
    if (m_held)
        return std::optional<PacketView>{std::exchange(m_held, std::nullopt)};
    // Most records lie whole in the block: no refill, no result to build.
    if (m_end - m_begin < record_header_bytes) {
        auto header_there = have(record_header_bytes);
        if (!header_there.ok())
            return header_there.error();
        if (!header_there.value()) {
            if (m_end == m_begin)
                return std::optional<PacketView>{};
            return format_error("a record header is cut short");
        }
    }
    const unsigned char* header = m_block.get() + m_begin;
    const std::uint64_t seconds = get32(header);
    const std::uint64_t fraction = get32(header + 4);
    const std::uint32_t length = get32(header + 8);
    if (length > max_record_bytes)
        return format_error("a record of " + std::to_string(length) + " bytes");
    if (m_end - m_begin < record_header_bytes + length) {
        auto record_there = have(record_header_bytes + length);
        if (!record_there.ok())
            return record_there.error();
        if (!record_there.value())
            return format_error("a record is cut short");
    }
    PacketView packet{{m_block.get() + m_begin + record_header_bytes, length},
                      0,
                      seconds * 1'000'000 + (m_nanoseconds ? fraction / 1000 : fraction),
                      m_link_type};
    m_begin += record_header_bytes + length;
    return std::optional<PacketView>{packet};
}

bool PcapReader::fill_in_place(PacketSlab& slab, std::size_t& taken)
{
    const std::span<std::uint8_t> room = slab.room(packet_slab_bytes);
    const std::size_t unread = m_end - m_begin;
    if (room.size() < unread || m_eof)
        return false;
    // What the last block left of a record starts the room; the file fills the rest.
    std::memcpy(room.data(), m_block.get() + m_begin, unread);
    std::size_t n = unread;
    while (n < room.size()) {
        const std::size_t got = std::fread(room.data() + n, 1, room.size() - n, m_file.get());
        n += got;
        if (got == 0) {
            m_eof = true;
            break;
        }
    }
    std::size_t pos = 0;
    // Bounded by the slab's packets too: a slab of more packets than the
    // channel takes would never be sent.
    while (n - pos >= record_header_bytes && taken < packet_slab_packets) {
        const unsigned char* header = room.data() + pos;
        const std::uint32_t length = get32(header + 8);
        if (length > max_record_bytes || n - pos - record_header_bytes < length)
            break;
        const std::uint64_t seconds = get32(header);
        const std::uint64_t fraction = get32(header + 4);
        slab.place(pos + record_header_bytes, length, 0,
                   seconds * 1'000'000 + (m_nanoseconds ? fraction / 1000 : fraction), m_link_type);
        pos += record_header_bytes + length;
        ++taken;
    }
    slab.keep_block(pos);
    // The rest waits in the block: the start of the next record, or what the
    // record-by-record way must judge.
    if (n - pos > m_block_size) {
        m_block = std::make_unique_for_overwrite<std::uint8_t[]>(n - pos);
        m_block_size = n - pos;
    }
    std::memcpy(m_block.get(), room.data() + pos, n - pos);
    m_begin = 0;
    m_end = n - pos;
    return taken > 0;
}

Result<std::size_t> PcapReader::fill(PacketSlab& slab)
{
    if (m_failure)
        return *std::exchange(m_failure, std::nullopt);
    std::size_t taken = 0;
    if (!m_held && slab.empty() && fill_in_place(slab, taken))
        return taken;
    for (;;) {
        auto next_record = next();
        if (!next_record.ok()) {
            if (taken == 0)
                return next_record.error();
            // The records before the damage go first.
            m_failure = next_record.error();
            return taken;
        }
        if (!next_record.value())
            return taken;
        const PacketView& packet = *next_record.value();
        if (!slab.append(packet)) {
            // Taken at the next fill; its bytes stay in the block until then.
            m_held = packet;
            return taken;
        }
        ++taken;
    }
}

} // namespace zv
