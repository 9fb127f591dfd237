/*
 * Reads the frame layout and flattens containers into plain messages. A frame is a variable-size
 * length, an optional marker byte, a two-byte code and the payload. expand_game_frame emits
 * ordinary messages and sends containers to expand_container, which decompresses them into the
 * arena and calls back for each inner frame, one level deeper. One ExpansionBudget is shared by
 * the whole recursion, so nesting cannot multiply the output.
 */
#include "boj/ramec/game_frame.hpp"

#include "boj/ramec/lz4_block.hpp"


namespace zv {

namespace {

// The length field: its value and its own size v.
FrameRead read_length(std::span<const std::uint8_t> bytes, std::uint64_t& length, std::size_t& v)
{
    // One-byte lengths stay below 128, so only the lower bound needs a test.
    if (!bytes.empty() && bytes[0] < 0x80) {
        length = bytes[0];
        v = 1;
        return (length < kMinFrameLength) ? FrameRead::BadLength : FrameRead::Complete;
    }
    length = 0;
    bool too_big = false;
    v = 0;
    for (;;) {
        // Tested before the end of input, so ten continued bytes are a bad length and not a
        // request for more.
        if (v == 10)
            return FrameRead::BadLength;
        if (v >= bytes.size())
            return FrameRead::NeedMore;
        const std::uint8_t b = bytes[v];
        const std::uint64_t group = b & 0x7F;
        // Anything at or above bit 32 is out of range already; this also keeps the shift defined.
        if (v >= 5) {
            if (group != 0)
                too_big = true;
        } else {
            // Seven bits per byte, lowest group first: 0xAC 0x02 gives 44 + 2 * 128 = 300 with v =
            // 2.
            length |= group << (7 * v);
        }
        ++v;
        if ((b & 0x80) == 0)
            break;
    }
    if (too_big || length < kMinFrameLength || length > kMaxFrameLength)
        return FrameRead::BadLength;
    return FrameRead::Complete;
}

} // namespace

FrameRead read_frame_size(std::span<const std::uint8_t> bytes, std::size_t& frame_size)
{
    std::uint64_t length = 0;
    std::size_t v = 0;
    const FrameRead read = read_length(bytes, length, v);
    // The length counts 4 more than the bytes that follow it: a length of 300 in a 2-byte field
    // makes a frame of 298 bytes. frame_size is left alone unless the read is complete.
    if (read == FrameRead::Complete)
        frame_size = v + static_cast<std::size_t>(length) - 4;
    return read;
}

FrameRead read_frame_header(std::span<const std::uint8_t> bytes, FrameHeader& header)
{
    std::uint64_t length = 0;
    std::size_t v = 0;
    const FrameRead read = read_length(bytes, length, v);
    if (read != FrameRead::Complete)
        return read;

    const std::size_t size = v + static_cast<std::size_t>(length) - 4;
    if (bytes.size() < size)
        return FrameRead::NeedMore;
    std::size_t at = v;
    std::size_t marker = 0;
    // A marker byte may precede the code. At length 6 only the two code bytes follow, so there is
    // no room for one, and 0xFF is excluded so that the container code 0xFFFF is not taken for a
    // marker.
    if (length > 6 && bytes[at] >= 0xF0 && bytes[at] <= 0xFE)
        marker = 1;
    at += marker;
    header.frame_size = size;
    // The code is big-endian, unlike the size inside a container.
    header.code = static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
    header.payload_offset = at + 2;
    // With length 10 and a marker, the payload is 10 - 6 - 1 = 3 bytes and ends exactly at the
    // frame's end. The marker test above ensures length is at least 7 whenever 1 is subtracted, so
    // this cannot wrap.
    header.payload_size = static_cast<std::size_t>(length) - 6 - marker;
    return FrameRead::Complete;
}

namespace {

void expand_container(std::span<const std::uint8_t> payload, std::uint32_t depth, std::vector<GameMessageView>& out,
    ExpansionBudget& budget, MessageArena& arena)
{
    if (payload.size() < 4 || depth > kMaxContainerDepth)
        return;
    const std::uint32_t size = std::uint32_t{payload[0]} | (std::uint32_t{payload[1]} << 8) | (std::uint32_t{payload[2]} << 16) |
        (std::uint32_t{payload[3]} << 24);
    if (size == 0 || size > kMaxContainerSize)
        return;
    // Only a container refused for lack of budget is counted; malformed or too deeply nested ones
    // are dropped uncounted.
    if (size > budget.bytes_left || budget.messages_left == 0) {
        ++budget.containers_dropped;
        return;
    }
    // Charged before decoding: the declared size is what gets allocated.
    budget.bytes_left -= size;

    // Only produced bytes are read, so the buffer needs no zero fill.
    const std::span<std::uint8_t> buffer = arena.allocate(size);
    // A failed decode does not refund the charge, so broken containers use up the budget as well.
    const std::optional<std::size_t> produced = decode_lz4_block(payload.subspan(4), buffer);
    if (!produced)
        return;

    std::span<const std::uint8_t> rest = buffer.first(*produced);
    while (!rest.empty()) {
        // Zero bytes between frames are padding; a frame cannot start with one, because its length
        // would be below the minimum.
        if (rest[0] == 0) {
            rest = rest.subspan(1);
            continue;
        }
        FrameHeader header;
        // NeedMore ends the container too, since no further bytes can arrive for it.
        if (read_frame_header(rest, header) != FrameRead::Complete)
            return;
        // Checked here as well as in expand_game_frame, which drops a message silently, so that
        // the cut is counted.
        if (budget.messages_left == 0) {
            ++budget.containers_dropped;
            return;
        }
        expand_game_frame(header.code, rest.subspan(header.payload_offset, header.payload_size), depth + 1, out, budget,
            arena);
        // A complete frame has at least 3 bytes, so the loop always advances.
        rest = rest.subspan(header.frame_size);
    }
}

} // namespace

void expand_game_frame(std::uint16_t code, std::span<const std::uint8_t> payload, std::uint32_t depth,
    std::vector<GameMessageView>& out, ExpansionBudget& budget, MessageArena& arena)
{
    if (code != kContainerCode) {
        if (budget.messages_left == 0)
            return;
        --budget.messages_left;
        out.push_back(GameMessageView{code, payload});
        return;
    }
    expand_container(payload, depth, out, budget, arena);
}

void expand_game_frame(std::uint16_t code, std::span<const std::uint8_t> payload, std::uint32_t depth,
    std::vector<GameMessage>& out, ExpansionBudget& budget)
{
    MessageArena arena;
    std::vector<GameMessageView> views;
    expand_game_frame(code, payload, depth, views, budget, arena);
    // The views may point into the local arena, so they must be copied before it is destroyed.
    for (const GameMessageView& v : views)
        out.push_back(owned_message(v));
}

void expand_game_frame(std::uint16_t code, std::span<const std::uint8_t> payload, std::uint32_t depth,
    std::vector<GameMessage>& out)
{
    ExpansionBudget budget;
    expand_game_frame(code, payload, depth, out, budget);
}

} // namespace zv
