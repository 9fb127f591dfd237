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

// A container's expansion: within the packet's budget and what the flow has earned.
void expand_top_level(GameFlow& flow, const FrameHeader& header, std::span<const std::uint8_t> payload, CutTurn& turn)
{
    ExpansionCredit& credit = flow.expansion_credit;
    credit.bytes = std::min<std::uint64_t>(kMaxExpandedBytes, credit.bytes + header.frame_size * kExpandedBytesPerByte);
    credit.messages = std::min<std::uint64_t>(kMaxExpandedMessages,
                                              credit.messages + header.frame_size / kBytesPerExpandedMessage + 1);
    ExpansionBudget frame;
    frame.bytes_left = std::min(turn.budget.bytes_left, credit.bytes);
    frame.messages_left = static_cast<std::size_t>(std::min<std::uint64_t>(turn.budget.messages_left, credit.messages));
    expand_game_frame(header.code, payload, 0, turn.out, frame, turn.arena);
    const std::uint64_t bytes_used = std::min(turn.budget.bytes_left, credit.bytes) - frame.bytes_left;
    const std::uint64_t messages_used =
        std::min<std::uint64_t>(turn.budget.messages_left, credit.messages) - frame.messages_left;
    turn.budget.bytes_left -= bytes_used;
    turn.budget.messages_left -= static_cast<std::size_t>(messages_used);
    turn.budget.containers_dropped += frame.containers_dropped;
    credit.bytes -= bytes_used;
    credit.messages -= messages_used;
}

// Cuts `bytes` from the start; returns the index of the first byte to keep.
std::size_t cut(GameFlow& flow, bool& synced, std::span<const std::uint8_t> bytes, CutTurn& turn)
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
        const auto payload = bytes.subspan(pos + header.payload_offset, header.payload_size);
        // Plain frames cost what their bytes cost; only containers draw on the budget.
        if (header.code != kContainerCode)
            turn.out.push_back(GameMessageView{header.code, payload});
        else
            expand_top_level(flow, header, payload, turn);
        pos += header.frame_size;
        synced = true;
    }
}

// Messages cut from the flow's buffer would not outlive its compaction.
void keep_out_of_buffer(const GameFlow& flow, std::size_t first, CutTurn& turn)
{
    const std::uint8_t* begin = flow.stream.data();
    const std::uint8_t* end = begin + flow.stream.size();
    for (std::size_t i = first; i < turn.out.size(); ++i) {
        std::span<const std::uint8_t>& payload = turn.out[i].payload;
        if (!payload.empty() && payload.data() >= begin && payload.data() < end)
            payload = turn.arena.copy(payload);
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
    CutTurn& turn)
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
    const std::size_t first = turn.out.size();
    const std::size_t keep = cut(flow, flow.synced, buffer, turn);
    keep_out_of_buffer(flow, first, turn);
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(keep));
    return new_bytes;
}

// Unsynced, the buffer holds only the last two bytes of the search. Should the
// sync pattern start in them, the frame it starts is finished as a buffered
// one; otherwise they can go, and the new bytes are cut where they lie.
// Either way the new bytes are not copied.
bool settle_search_tail(GameFlow& flow, std::span<const std::uint8_t> new_bytes)
{
    std::vector<std::uint8_t>& tail = flow.stream;
    if (tail.size() > 2 || new_bytes.size() < 2)
        return false;
    std::uint8_t joint[4];
    std::size_t n = 0;
    for (std::uint8_t b : tail)
        joint[n++] = b;
    joint[n++] = new_bytes[0];
    joint[n++] = new_bytes[1];
    for (std::size_t at = 0; at < tail.size(); ++at) {
        if (at + 3 <= n && joint[at] == kSync[0] && joint[at + 1] == kSync[1] && joint[at + 2] == kSync[2]) {
            tail.erase(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(at));
            flow.synced = true;
            return true;
        }
    }
    tail.clear();
    return true;
}

} // namespace

void cut_game_stream(GameFlow& flow, std::span<const std::uint8_t> new_bytes, CutTurn& turn)
{
    if (new_bytes.empty())
        return;
    if (!flow.stream.empty() && !flow.synced)
        (void)settle_search_tail(flow, new_bytes);
    if (!flow.stream.empty() && flow.synced)
        new_bytes = complete_buffered_frame(flow, new_bytes, turn);
    if (flow.stream.empty()) {
        // Usual case: the bytes start on a frame boundary, so only their tail needs a copy.
        const std::size_t keep = cut(flow, flow.synced, new_bytes, turn);
        flow.stream.assign(new_bytes.begin() + static_cast<std::ptrdiff_t>(keep), new_bytes.end());
    } else {
        flow.stream.insert(flow.stream.end(), new_bytes.begin(), new_bytes.end());
        const std::size_t first = turn.out.size();
        const std::size_t keep = cut(flow, flow.synced, flow.stream, turn);
        keep_out_of_buffer(flow, first, turn);
        flow.stream.erase(flow.stream.begin(), flow.stream.begin() + static_cast<std::ptrdiff_t>(keep));
    }
    keep_rest(flow);
}

void cut_game_stream(GameFlow& flow, std::span<const std::uint8_t> new_bytes, std::vector<GameMessage>& out)
{
    MessageArena arena;
    std::vector<GameMessageView> views;
    CutTurn turn{views, arena, {}};
    cut_game_stream(flow, new_bytes, turn);
    for (const GameMessageView& v : views)
        out.push_back(owned_message(v));
}

void reset_game_stream(GameFlow& flow)
{
    flow.stream.clear();
    flow.synced = false;
}

void cut_reassembled_bytes(GameFlow& flow, const ReassembledBytes& bytes, CutTurn& turn)
{
    cut_game_stream(flow, bytes.before_jump, turn);
    if (bytes.jumped)
        reset_game_stream(flow);
    cut_game_stream(flow, bytes.in_place, turn);
    cut_game_stream(flow, bytes.bytes, turn);
}

void cut_reassembled_bytes(GameFlow& flow, const ReassembledBytes& bytes, std::vector<GameMessage>& out)
{
    MessageArena arena;
    std::vector<GameMessageView> views;
    CutTurn turn{views, arena, {}};
    cut_reassembled_bytes(flow, bytes, turn);
    for (const GameMessageView& v : views)
        out.push_back(owned_message(v));
}

} // namespace zv
