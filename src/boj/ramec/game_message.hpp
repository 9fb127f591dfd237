#pragma once
// One game message as cut from a stream, and one with the capture time it waits with.

#include <cstdint>
#include <span>
#include <vector>

namespace zv {

// A message whose payload lies elsewhere: in the packet, in a flow's buffer or
// in an expanded container. Valid only for the turn that cut it.
struct GameMessageView {
    std::uint16_t code = 0;
    std::span<const std::uint8_t> payload;
};

// Code 0xFFFF marks a compressed container; it never appears here.
struct GameMessage {
    std::uint16_t code = 0;
    std::vector<std::uint8_t> payload;

    bool operator==(const GameMessage&) const = default;
    operator GameMessageView() const { return GameMessageView{code, payload}; }
};

inline GameMessage owned_message(const GameMessageView& view)
{
    return GameMessage{view.code, std::vector<std::uint8_t>(view.payload.begin(), view.payload.end())};
}

// A message with the capture time (ms since 1970) of the packet that completed it.
struct TimedMessage {
    GameMessage message;
    std::uint64_t capture_ms = 0;
};

// The same on its way to the dispatcher: valid for the turn.
struct TimedMessageView {
    GameMessageView message;
    std::uint64_t capture_ms = 0;

    operator TimedMessage() const { return TimedMessage{owned_message(message), capture_ms}; }
};

} // namespace zv
