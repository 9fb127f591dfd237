#pragma once
// One game message as cut from a stream, and one with the capture time it waits with.

#include <cstdint>
#include <vector>

namespace zv {

// Code 0xFFFF marks a compressed container; it never appears here.
struct GameMessage {
    std::uint16_t code = 0;
    std::vector<std::uint8_t> payload;

    bool operator==(const GameMessage&) const = default;
};

// A message with the capture time (ms since 1970) of the packet that completed it.
struct TimedMessage {
    GameMessage message;
    std::uint64_t capture_ms = 0;
};

} // namespace zv
