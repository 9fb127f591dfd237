#pragma once
// Reads a classic pcap file (either byte order, microsecond or nanosecond
// stamps), for replaying recordings. The file is read in large blocks and
// the records are parsed where they lie; where the system maps files, the
// slabs that fill() hands out point into the mapped file instead.

#include "boj/zachyt/packet_channel.hpp"
#include "platforma/mapovany_soubor.hpp"
#include "spolecne/vysledek.hpp"

#include <cstdio>
#include <deque>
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
    // Puts the next records into `slab` until it is full or the file ends;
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
    // Points an empty slab at the next whole records in the mapped file;
    // false when there is none to take that way (the end, a damaged or cut
    // record, a failed mapping).
    bool fill_mapped(PacketSlab& slab, std::size_t& taken);
    // The blocks go on from the mapped way's next record.
    Result<bool> leave_mapping();
    std::uint64_t record_time(const unsigned char* header) const;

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
    std::unique_ptr<platforma::MappedFile> m_mapped; // none: blocks only
    std::shared_ptr<const platforma::MappedStretch> m_stretch;
    // Stretches slabs may still point into: unmapped here, on the reading
    // thread, once no slab holds them.
    std::deque<std::shared_ptr<const platforma::MappedStretch>> m_lent;
    std::uint64_t m_stretch_at = 0; // file offset of the stretch's first byte
    std::uint64_t m_mapped_at = 0;  // file offset of the mapped way's next record
};

} // namespace zv
