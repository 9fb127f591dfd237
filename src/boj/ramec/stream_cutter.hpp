#pragma once
// Cuts the reassembled stream of one flow into game messages.

#include "boj/ramec/game_flow.hpp"
#include "boj/ramec/game_message.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zv {

inline constexpr std::size_t kMaxUnparsedBytes = 4 * 1024 * 1024;

// Appends the messages completed by `new_bytes` to `out`, in stream order. Keeps
// the unparsed rest in the flow's stream buffer.
void cut_game_stream(GameFlow& flow, std::span<const std::uint8_t> new_bytes, std::vector<GameMessage>& out);

// The framer forgets its place: unparsed bytes go, and the next frame is found by a sync search.
void reset_game_stream(GameFlow& flow);

// Cuts one turn's reassembled bytes, with the reset of a gap jump in its place.
void cut_reassembled_bytes(GameFlow& flow, const ReassembledBytes& bytes, std::vector<GameMessage>& out);

} // namespace zv
