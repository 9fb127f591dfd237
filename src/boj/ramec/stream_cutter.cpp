#include "boj/ramec/stream_cutter.hpp"

#include "boj/ramec/game_frame.hpp"

#include <algorithm>
#include <cstring>

namespace zv {
namespace {

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
constexpr std::uint8_t kSync[3] = {0x0E, 0x00, 0x36};

// Index of the first sync pattern at or after `from`, or npos.
std::size_t find_sync(std::span<const std::uint8_t> bytes, std::size_t from)
{
    const std::size_t size = bytes.size();
    const std::uint8_t* data = bytes.data();
    while (from + 3 <= size) {
        const void* hit = std::memchr(data + from, kSync[0], size - from - 2);
        if (!hit)
            return kNotFound;
        const std::size_t at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - data);
        if (data[at + 1] == kSync[1] && data[at + 2] == kSync[2])
            return at;
        from = at + 1;
    }
    return kNotFound;
}

// Cuts `bytes` from the start; returns the index of the first byte to keep.
std::size_t cut(bool& synced, std::span<const std::uint8_t> bytes, std::vector<GameMessage>& out)
{
    const std::size_t end = bytes.size();
    std::size_t pos = 0;
    for (;;) {
        if (!synced) {
            const std::size_t at = (end - pos >= 3) ? find_sync(bytes, pos) : kNotFound;
            if (at == kNotFound)
                return end - std::min<std::size_t>(2, end - pos);
            synced = true;
            pos = at;
        }
        while (pos < end && bytes[pos] == 0)
            ++pos;
        if (pos == end)
            return end;

        FrameHeader header;
        switch (read_frame_header(bytes.subspan(pos), header)) {
        case FrameRead::NeedMore:
            return pos;
        case FrameRead::BadLength:
            synced = false;
            ++pos;
            continue;
        case FrameRead::Complete:
            break;
        }
        expand_game_frame(header.code, bytes.subspan(pos + header.payload_offset, header.payload_size), 0, out);
        pos += header.frame_size;
        synced = true;
    }
}

void keep_rest(GameFlow& flow)
{
    if (flow.stream.size() > kMaxUnparsedBytes) {
        flow.stream.clear();
        flow.synced = false;
    }
}

// While synced the buffer starts with an unfinished frame. Moving only the bytes
// that finish it spares copying the whole packet into the buffer; what is cut is
// the same as cutting buffer and packet together. Returns the bytes not yet used.
std::span<const std::uint8_t> complete_buffered_frame(GameFlow& flow, std::span<const std::uint8_t> new_bytes,
    std::vector<GameMessage>& out)
{
    std::vector<std::uint8_t>& buffer = flow.stream;
    if (buffer[0] == 0)
        return new_bytes;
    std::size_t size = 0;
    FrameRead read = read_frame_size(buffer, size);
    while (read == FrameRead::NeedMore && !new_bytes.empty()) {
        buffer.push_back(new_bytes[0]);
        new_bytes = new_bytes.subspan(1);
        read = read_frame_size(buffer, size);
    }
    if (read != FrameRead::Complete)
        return new_bytes;
    if (size > buffer.size()) {
        const std::size_t take = std::min(size - buffer.size(), new_bytes.size());
        buffer.insert(buffer.end(), new_bytes.begin(), new_bytes.begin() + static_cast<std::ptrdiff_t>(take));
        new_bytes = new_bytes.subspan(take);
        if (buffer.size() < size)
            return new_bytes;
    }
    const std::size_t keep = cut(flow.synced, buffer, out);
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(keep));
    return new_bytes;
}

} // namespace

void cut_game_stream(GameFlow& flow, std::span<const std::uint8_t> new_bytes, std::vector<GameMessage>& out)
{
    if (new_bytes.empty())
        return;
    if (!flow.stream.empty() && flow.synced)
        new_bytes = complete_buffered_frame(flow, new_bytes, out);
    if (flow.stream.empty()) {
        // Usual case: the bytes start on a frame boundary, so only their tail needs a copy.
        const std::size_t keep = cut(flow.synced, new_bytes, out);
        flow.stream.assign(new_bytes.begin() + static_cast<std::ptrdiff_t>(keep), new_bytes.end());
    } else {
        flow.stream.insert(flow.stream.end(), new_bytes.begin(), new_bytes.end());
        const std::size_t keep = cut(flow.synced, flow.stream, out);
        flow.stream.erase(flow.stream.begin(), flow.stream.begin() + static_cast<std::ptrdiff_t>(keep));
    }
    keep_rest(flow);
}

void reset_game_stream(GameFlow& flow)
{
    flow.stream.clear();
    flow.synced = false;
}

void cut_reassembled_bytes(GameFlow& flow, const ReassembledBytes& bytes, std::vector<GameMessage>& out)
{
    cut_game_stream(flow, bytes.before_jump, out);
    if (bytes.jumped)
        reset_game_stream(flow);
    cut_game_stream(flow, bytes.in_place, out);
    cut_game_stream(flow, bytes.bytes, out);
}

} // namespace zv
