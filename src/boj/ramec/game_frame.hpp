#pragma once
// One game frame: its header, and its expansion into messages (containers unpacked).

#include "boj/ramec/game_message.hpp"
#include "boj/ramec/message_arena.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zv {

inline constexpr std::uint16_t kContainerCode = 0xFFFF;
inline constexpr std::uint64_t kMinFrameLength = 6;
inline constexpr std::uint64_t kMaxFrameLength = 0x10003;
inline constexpr std::uint32_t kMaxContainerSize = 0x800000;
inline constexpr std::uint32_t kMaxContainerDepth = 3;

// What the frames that one packet completes may expand to, over all nesting
// levels together: a few bytes of nested containers must not grow into
// gigabytes, nor a packet that completes a thousand such frames.
inline constexpr std::uint64_t kMaxExpandedBytes = 8 * 1024 * 1024;
inline constexpr std::size_t kMaxExpandedMessages = 262'144;

struct ExpansionBudget {
    std::uint64_t bytes_left = kMaxExpandedBytes;
    std::size_t messages_left = kMaxExpandedMessages;
    // Containers dropped whole or cut short because the budget ran out.
    std::uint64_t containers_dropped = 0;
};

enum class FrameRead {
    Complete,   // header read and the whole frame is present
    NeedMore,   // the bytes end inside the length field or the frame
    BadLength,  // the length needs more than 10 bytes, overflows, or lies outside 6..65,539
};

struct FrameHeader {
    std::size_t frame_size = 0; // bytes of the whole frame on the wire
    std::uint16_t code = 0;
    std::size_t payload_offset = 0;
    std::size_t payload_size = 0;
};

// The whole frame's size from its length field alone: NeedMore only while the
// length field itself is incomplete.
FrameRead read_frame_size(std::span<const std::uint8_t> bytes, std::size_t& frame_size);

// Reads the frame starting at bytes[0] (which must not be padding).
FrameRead read_frame_header(std::span<const std::uint8_t> bytes, FrameHeader& header);

// Appends the messages of one frame to `out`. A broken or oversized container is
// dropped without a message; what it yielded before the fault stays. Expanded
// bytes live in `arena`; the other views point into `payload`.
void expand_game_frame(std::uint16_t code, std::span<const std::uint8_t> payload, std::uint32_t depth,
    std::vector<GameMessageView>& out, ExpansionBudget& budget, MessageArena& arena);

// The same with owned copies of the messages.
void expand_game_frame(std::uint16_t code, std::span<const std::uint8_t> payload, std::uint32_t depth,
    std::vector<GameMessage>& out, ExpansionBudget& budget);

// A frame at the top of a stream, with a fresh budget.
void expand_game_frame(std::uint16_t code, std::span<const std::uint8_t> payload, std::uint32_t depth,
    std::vector<GameMessage>& out);

} // namespace zv
