/*
 * Builds pcap headers byte by byte and appends packets to a newly created file. Both create
 * functions hand their open stream to with_header, so a PcapFile reaches the caller with its
 * global header already written. The byte count starts at that header and grows by whole records.
 * Writes go through a buffer, so a disk error may first show in a later write or in close.
 */
#include "boj/zpracovani/pcap_file.hpp"

#include "platforma/novy_soubor.hpp"

#include <array>
#include <cerrno>

namespace zv {

namespace {

constexpr std::size_t writer_buffer_size = 8192;
constexpr int recording_name_attempts = 1000;

void put_u16(std::uint8_t* at, std::uint16_t v)
{
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

// Lowest byte first whatever the host's byte order: 0xA1B2C3D4 is stored as D4 C3 B2 A1.
void put_u32(std::uint8_t* at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

std::string recording_file_name(std::uint64_t opened_ms)
{
    return "boj-" + std::to_string(opened_ms) + ".pcap";
}

std::array<std::uint8_t, pcap_global_header_size> pcap_global_header(std::uint32_t link_type)
{
    // Zeroed first, because bytes 8 to 15 are not set below and must be 0.
    std::array<std::uint8_t, pcap_global_header_size> h{};
    put_u32(&h[0], 0xA1B2C3D4);
    put_u16(&h[4], 2);
    put_u16(&h[6], 4);
    put_u32(&h[16], pcap_snapshot_length);
    put_u32(&h[20], link_type);
    return h;
}

std::array<std::uint8_t, pcap_record_header_size> pcap_record_header(std::uint64_t captured_us, std::uint32_t length)
{
    std::array<std::uint8_t, pcap_record_header_size> h{};
    // The stamp is split into seconds and the remaining microseconds: 1,500,000 gives 1 and
    // 500,000.
    std::uint64_t seconds = captured_us / 1'000'000;
    put_u32(&h[0], static_cast<std::uint32_t>(seconds));
    put_u32(&h[4], static_cast<std::uint32_t>(captured_us - seconds * 1'000'000));
    put_u32(&h[8], length);
    // Captured and original length are the same, so the record claims no truncation.
    put_u32(&h[12], length);
    return h;
}

PcapFile::PcapFile(std::unique_ptr<std::FILE, FileCloser> file, std::filesystem::path path)
    : m_buffer(std::make_unique<char[]>(writer_buffer_size))
    , m_file(std::move(file))
    , m_path(std::move(path))
{
    // Must come before any other operation on the stream. The buffer lives on the heap, so its
    // address holds when the object is moved into a Result.
    std::setvbuf(m_file.get(), m_buffer.get(), _IOFBF, writer_buffer_size);
}

Result<PcapFile> PcapFile::create(const std::filesystem::path& path, std::uint32_t link_type)
{
    platforma::NewFileError failure;
    std::unique_ptr<std::FILE, FileCloser> f(platforma::create_new_file(path, failure));
    if (!f)
        return failure.error;
    return with_header(std::move(f), path, link_type);
}

Result<PcapFile> PcapFile::with_header(std::unique_ptr<std::FILE, FileCloser> f, const std::filesystem::path& path,
                                       std::uint32_t link_type)
{
    PcapFile file(std::move(f), path);
    auto header = pcap_global_header(link_type);
    if (std::fwrite(header.data(), 1, header.size(), file.m_file.get()) != header.size())
        return Error::from_errno(errno);
    file.m_bytes_written = header.size();
    return file;
}

Result<PcapFile> PcapFile::create_recording(const std::filesystem::path& folder, std::uint64_t opened_ms,
                                           std::uint32_t link_type)
{
    Error last = Error::from_literal(ErrorKind::Io, "no free recording name");
    // If the name for 1700 is taken, 1701 is tried next. Any failure other than a taken name ends
    // the search at once, and when all attempts are used up the last error is returned.
    for (int i = 0; i < recording_name_attempts; ++i) {
        auto path = folder / recording_file_name(opened_ms + static_cast<std::uint64_t>(i));
        platforma::NewFileError failure;
        std::unique_ptr<std::FILE, FileCloser> f(platforma::create_new_file(path, failure));
        if (!f) {
            if (!failure.name_taken)
                return failure.error;
            last = failure.error;
            continue;
        }
        return with_header(std::move(f), path, link_type);
    }
    return last;
}

Result<void> PcapFile::write_packet(std::uint64_t captured_us, std::span<const std::uint8_t> data)
{
    if (!m_file)
        return Error::from_literal(ErrorKind::InvalidInput, "recording is closed");
    auto header = pcap_record_header(captured_us, static_cast<std::uint32_t>(data.size()));
    if (std::fwrite(header.data(), 1, header.size(), m_file.get()) != header.size()
        || std::fwrite(data.data(), 1, data.size(), m_file.get()) != data.size())
        return Error::from_errno(errno);
    // Counted after both parts were accepted: a 60-byte packet adds 76.
    m_bytes_written += header.size() + data.size();
    return {};
}

Result<void> PcapFile::close()
{
    // Closing a second time succeeds and does nothing.
    if (!m_file)
        return {};
    bool flushed = std::fflush(m_file.get()) == 0;
    // Saved now because fclose may overwrite errno; the stream is closed even after a failed
    // flush, so the handle is not leaked.
    int err = errno;
    // release gives up ownership first, so the deleter cannot close the stream again, and is_open
    // turns false.
    bool closed = std::fclose(m_file.release()) == 0;
    if (!closed)
        err = errno;
    if (!flushed || !closed)
        return Error::from_errno(err);
    return {};
}

} // namespace zv
