#pragma once
// What the capture helper `zv-zachyt` writes to the program: records of a
// fixed 24-byte header and the bytes the header counts, so that a reader can
// take a whole pipe's worth in one read and cut it without copying. All
// numbers little-endian:
//
//   u32 length   bytes after the header
//   u16 kind     1 packet, 2 started, 3 failed, 4 dropped
//   u16 zero
//   u32 link     the packet's libpcap link type (0 for the other kinds)
//   u32 index    the packet's source index; the number of threads for "started"
//   u64 time     the packet's capture time in microseconds since 1970
//
// "started" carries no bytes; "failed" carries the start's error text, and
// the helper ends after it; "dropped" carries no bytes and, in the time
// field, the packets the helper had to drop since the last such record.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zv {

inline constexpr std::size_t helper_record_header_bytes = 24;
// The longest packet either source hands up (the libpcap snapshot length);
// anything longer is not a record of ours.
inline constexpr std::uint32_t helper_record_max_length = 0x40000;

enum class HelperRecordKind : std::uint16_t {
    Packet = 1,
    Started = 2,
    Failed = 3,
    Dropped = 4,
};

struct HelperRecord {
    HelperRecordKind kind = HelperRecordKind::Packet;
    std::uint32_t link_type = 0;
    std::uint32_t source_index = 0;
    std::uint64_t capture_time = 0;
    std::span<const std::uint8_t> data; // points into the buffer it was read from
};

void append_helper_record(std::vector<std::uint8_t>& out, HelperRecordKind kind, std::uint32_t link_type,
                          std::uint32_t source_index, std::uint64_t capture_time, std::span<const std::uint8_t> data);
void append_helper_failure(std::vector<std::uint8_t>& out, std::string_view text);

struct HelperRecordCut {
    enum class Status {
        Record,    // `record` is whole; `consumed` bytes belong to it
        NeedMore,  // the buffer ends inside a record
        Malformed, // not a record of ours: the stream cannot be trusted after it
    };
    Status status = Status::NeedMore;
    HelperRecord record;
    std::size_t consumed = 0;
};

// The record at the start of `buffer`.
HelperRecordCut cut_helper_record(std::span<const std::uint8_t> buffer);

} // namespace zv
