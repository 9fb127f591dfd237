#pragma once
// Whole numbers written in decimal, as the game, its log and the system give them.

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace zv {

// One optional '+', then digits only (leading zeros allowed), at most `max`;
// anything else, the empty text included, is nullopt.
std::optional<std::uint64_t> parse_decimal(std::string_view text,
                                           std::uint64_t max = std::numeric_limits<std::uint64_t>::max());

} // namespace zv
