#pragma once
// One damage, heal or effect amount handed from the decoders to the tallies.

#include <cstdint>

namespace zv {

struct HitEvent {
    std::uint64_t source = 0; // normalised entity id
    std::uint64_t target = 0; // normalised entity id
    std::uint64_t amount = 0;
    std::uint64_t absorbed = 0;
    std::uint32_t skill = 0; // as the message carries it
    std::uint8_t critical = 0;
    std::uint8_t effect = 0;
    std::uint8_t heal = 0;

    friend bool operator==(const HitEvent&, const HitEvent&) = default;
};

} // namespace zv
