/*
 * Turns capture records into bytes for the helper's pipe and back. The append functions add whole
 * records to the end of a growing byte vector. cut_helper_record takes one record from the front
 * of a buffer and judges its header before waiting for the bytes that header counts. Both
 * directions go through put and get, so the layout does not depend on the machine's byte order.
 */
#include "boj/zachyt/helper_framing.hpp"

namespace zv {
namespace {

// Writes the lowest byte first: a u32 length of 300 becomes 2C 01 00 00.
template <typename T>
void put(std::uint8_t* at, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

template <typename T>
T get(const std::uint8_t* at)
{
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value = static_cast<T>(value | static_cast<T>(at[i]) << (8 * i));
    return value;
}

} // namespace

void append_helper_record(std::vector<std::uint8_t>& out, HelperRecordKind kind, std::uint32_t link_type,
                          std::uint32_t source_index, std::uint64_t capture_time, std::span<const std::uint8_t> data)
{
    const std::size_t at = out.size();
    out.resize(at + helper_record_header_bytes + data.size());
    // Taken only after the resize, which may move the vector's memory.
    std::uint8_t* header = out.data() + at;
    put(header, static_cast<std::uint32_t>(data.size()));
    put(header + 4, static_cast<std::uint16_t>(kind));
    put(header + 6, std::uint16_t{0});
    put(header + 8, link_type);
    put(header + 12, source_index);
    put(header + 16, capture_time);
    if (!data.empty())
        std::copy(data.begin(), data.end(), header + helper_record_header_bytes);
}

void append_helper_failure(std::vector<std::uint8_t>& out, std::string_view text)
{
    // cut_helper_record refuses a longer record as Malformed, so the text loses its end instead.
    if (text.size() > helper_record_max_length)
        text = text.substr(0, helper_record_max_length);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    append_helper_record(out, HelperRecordKind::Failed, 0, 0, 0, std::span(bytes, text.size()));
}

HelperRecordCut cut_helper_record(std::span<const std::uint8_t> buffer)
{
    HelperRecordCut cut;
    if (buffer.size() < helper_record_header_bytes)
        return cut;
    const std::uint8_t* header = buffer.data();
    const auto length = get<std::uint32_t>(header);
    const auto kind = get<std::uint16_t>(header + 4);
    const bool known = kind >= static_cast<std::uint16_t>(HelperRecordKind::Packet)
                       && kind <= static_cast<std::uint16_t>(HelperRecordKind::Dropped);
    const bool carries_bytes = kind == static_cast<std::uint16_t>(HelperRecordKind::Packet)
                               || kind == static_cast<std::uint16_t>(HelperRecordKind::Failed);
    // Judged before the body has arrived; otherwise a bad length would make the reader wait for
    // bytes that never come.
    if (!known || get<std::uint16_t>(header + 6) != 0 || length > helper_record_max_length
        || (!carries_bytes && length != 0)) {
        cut.status = HelperRecordCut::Status::Malformed;
        return cut;
    }
    // Cannot underflow, as the buffer holds at least a header here. With length 40, a buffer of 60
    // bytes leaves 36 and means NeedMore; one of 70 gives a record with consumed 64, and the next
    // record starts at byte 64.
    if (buffer.size() - helper_record_header_bytes < length)
        return cut;
    cut.status = HelperRecordCut::Status::Record;
    cut.record.kind = static_cast<HelperRecordKind>(kind);
    cut.record.link_type = get<std::uint32_t>(header + 8);
    cut.record.source_index = get<std::uint32_t>(header + 12);
    cut.record.capture_time = get<std::uint64_t>(header + 16);
    cut.record.data = buffer.subspan(helper_record_header_bytes, length);
    cut.consumed = helper_record_header_bytes + length;
    return cut;
}

} // namespace zv
