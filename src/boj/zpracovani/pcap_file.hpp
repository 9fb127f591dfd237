#pragma once
// One classic pcap recording (microsecond stamps, little-endian), written
// through an 8192-byte buffer so that per-packet system calls stay rare.

#include "spolecne/vysledek.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace zv {

inline constexpr std::uint32_t pcap_snapshot_length = 262'144;
inline constexpr std::size_t pcap_global_header_size = 24;
inline constexpr std::size_t pcap_record_header_size = 16;

// "boj-<ms>.pcap"
std::string recording_file_name(std::uint64_t opened_ms);

// The 24-byte global header for `link_type`.
std::array<std::uint8_t, pcap_global_header_size> pcap_global_header(std::uint32_t link_type);
// The 16-byte record header of a packet of `length` bytes captured at `captured_us`.
std::array<std::uint8_t, pcap_record_header_size> pcap_record_header(std::uint64_t captured_us, std::uint32_t length);

class PcapFile {
public:
    // Creates the file, which must not exist yet (a link of that name is not
    // followed), and buffers the global header.
    static Result<PcapFile> create(const std::filesystem::path& path, std::uint32_t link_type);
    // Creates "boj-<ms>.pcap" in `folder`; when that name is taken, the next
    // millisecond's name is tried, a bounded number of times.
    static Result<PcapFile> create_recording(const std::filesystem::path& folder, std::uint64_t opened_ms,
                                             std::uint32_t link_type);

    PcapFile(PcapFile&&) noexcept = default;
    PcapFile& operator=(PcapFile&&) noexcept = default;
    ~PcapFile() = default;

    // Appends one record. A failed write leaves the count unchanged; the
    // record may be partly in the file, so the caller closes it.
    Result<void> write_packet(std::uint64_t captured_us, std::span<const std::uint8_t> data);

    // Flushes and closes; later writes fail.
    Result<void> close();

    std::uint64_t bytes_written() const { return m_bytes_written; }
    bool is_open() const { return m_file != nullptr; }
    const std::filesystem::path& path() const { return m_path; }

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    PcapFile(std::unique_ptr<std::FILE, FileCloser> file, std::filesystem::path path);
    // The new file with the file header written.
    static Result<PcapFile> with_header(std::unique_ptr<std::FILE, FileCloser> file, const std::filesystem::path& path,
                                        std::uint32_t link_type);

    // The buffer outlives the stream, which flushes through it when closing.
    std::unique_ptr<char[]> m_buffer;
    std::unique_ptr<std::FILE, FileCloser> m_file;
    std::filesystem::path m_path;
    std::uint64_t m_bytes_written = 0;
};

} // namespace zv
