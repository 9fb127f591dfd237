#pragma once
// Reads a classic pcap file one record at a time (either byte order,
// microsecond or nanosecond stamps), for replaying recordings.

#include "boj/zachyt/captured_packet.hpp"
#include "spolecne/vysledek.hpp"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

namespace zv {

class PcapReader {
public:
    static Result<PcapReader> open(const std::filesystem::path& path);

    std::uint32_t link_type() const { return m_link_type; }
    // The next record as a captured packet of source 0, none at the end; a
    // record cut short or of an impossible length is an error.
    Result<std::optional<CapturedPacket>> next();

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    explicit PcapReader(std::unique_ptr<std::FILE, FileCloser> file) : m_file(std::move(file)) {}

    std::uint32_t get32(const unsigned char* at) const;

    std::unique_ptr<std::FILE, FileCloser> m_file;
    bool m_swapped = false;
    bool m_nanoseconds = false;
    std::uint32_t m_link_type = 0;
};

} // namespace zv
