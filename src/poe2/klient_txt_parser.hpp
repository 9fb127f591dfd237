#pragma once
// Lines of the game's Client.txt to events. Pure text work: the caller owns
// the reference time, which settles repeated local hours and moves forward to
// every line whose time could be read.

#include "poe2/poe2_udalost.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace zv {

std::vector<Poe2Event> parse_client_txt_lines(std::string_view text, std::int64_t& reference);
std::optional<Poe2Event> parse_client_txt_line(std::string_view line, std::int64_t& reference);

// "G", digits, "_" ... gives the digits; any other shape gives none.
std::optional<std::uint32_t> act_from_area_code(std::string_view code);
// An optional "+", then one or more ASCII digits, no overflow.
std::optional<std::uint32_t> parse_u32_decimal(std::string_view text);
bool has_non_digit(std::string_view text);
// The parts before and after the first double quote.
std::optional<std::pair<std::string_view, std::string_view>> split_at_quote(std::string_view text);

} // namespace zv
