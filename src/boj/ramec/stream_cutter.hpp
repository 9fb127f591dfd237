#pragma once
// Cuts the reassembled stream of one flow into game messages.

#include "boj/ramec/game_flow.hpp"
#include "boj/ramec/game_frame.hpp"
#include "boj/ramec/game_message.hpp"
#include "boj/ramec/message_arena.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zv {

inline constexpr std::size_t kMaxUnparsedBytes = 4 * 1024 * 1024;

// Besides the per-packet budget, a flow may expand only as much as its own
// bytes earn: each byte of its containers earns this many expanded bytes and
// a share of a message, up to the per-packet bound. Crafted containers then
// cost about what ordinary traffic costs per byte.
inline constexpr std::uint64_t kExpandedBytesPerByte = 32;
inline constexpr std::uint64_t kBytesPerExpandedMessage = 4;

// One packet's cut: where the messages go, the storage their bytes may need
// and the budget that all frames the packet completes share.
struct CutTurn {
    std::vector<GameMessageView>& out;
    MessageArena& arena;
    ExpansionBudget budget;
};

// Appends the messages completed by `new_bytes` to `turn.out`, in stream order.
// Keeps the unparsed rest in the flow's stream buffer. The views point into
// `new_bytes` or into the arena.
void cut_game_stream(GameFlow& flow, std::span<const std::uint8_t> new_bytes, CutTurn& turn);

// The same with owned copies of the messages and a fresh budget.
void cut_game_stream(GameFlow& flow, std::span<const std::uint8_t> new_bytes, std::vector<GameMessage>& out);

// The framer forgets its place: unparsed bytes go, and the next frame is found by a sync search.
void reset_game_stream(GameFlow& flow);

// Cuts one turn's reassembled bytes, with the reset of a gap jump in its place.
void cut_reassembled_bytes(GameFlow& flow, const ReassembledBytes& bytes, CutTurn& turn);
void cut_reassembled_bytes(GameFlow& flow, const ReassembledBytes& bytes, std::vector<GameMessage>& out);

} // namespace zv
