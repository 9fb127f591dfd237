#pragma once
// One game message as the framing cuts it out of the stream.

#include <cstdint>
#include <vector>

namespace zv {

struct GameMessage {
    std::uint16_t code = 0;
    std::vector<std::uint8_t> payload;
};

} // namespace zv
