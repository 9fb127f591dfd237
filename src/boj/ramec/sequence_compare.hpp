#pragma once
// TCP sequence numbers compared modulo 2^32.

#include <cstdint>

namespace zv {

// The 32-bit difference a - b read as signed: negative when a lies before b.
constexpr std::int32_t sequence_difference(std::uint32_t a, std::uint32_t b)
{
    return static_cast<std::int32_t>(a - b);
}

constexpr bool sequence_before(std::uint32_t a, std::uint32_t b) { return sequence_difference(a, b) < 0; }

constexpr bool sequence_after(std::uint32_t a, std::uint32_t b) { return sequence_difference(a, b) > 0; }

// How far b lies ahead of a, counting modulo 2^32.
constexpr std::uint32_t sequence_distance_ahead(std::uint32_t a, std::uint32_t b) { return b - a; }

} // namespace zv
