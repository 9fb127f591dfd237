#pragma once
// Reads a classic pcap file (either byte order, microsecond or nanosecond
// stamps), for replaying recordings. The file is read in large blocks and
// the records are parsed where they lie.

#include "boj/zachyt/packet_channel.hpp"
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
    // The next record as a packet of source 0, none at the end; a record cut
    // short or of an impossible length is an error. The view holds until the
    // next call.
    Result<std::optional<PacketView>> next();
    // Copies the next records into `slab` until it is full or the file ends;
    // answers how many. 0 only at the end of the file.
    Result<std::size_t> fill(PacketSlab& slab);

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    explicit PcapReader(std::unique_ptr<std::FILE, FileCloser> file);

    std::uint32_t get32(const unsigned char* at) const;
    // At least `bytes` unread bytes in the block, unless the file ends first.
    Result<bool> have(std::size_t bytes);
    // Reads straight into an empty slab and finds the records there; false
    // when the slab's room cannot take what is due (a huge record, a damaged
    // one, the end): the record-by-record way then takes over.
    bool fill_in_place(PacketSlab& slab, std::size_t& taken);

    std::unique_ptr<std::FILE, FileCloser> m_file;
    std::unique_ptr<std::uint8_t[]> m_block;
    std::size_t m_block_size = 0;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    // A record read by next() but not yet taken by fill().
    std::optional<PacketView> m_held;
    // A failure met by fill() after it had taken records: told at the next call.
    std::optional<Error> m_failure;
    bool m_swapped = false;
    bool m_nanoseconds = false;
    std::uint32_t m_link_type = 0;
};

} // namespace zv
