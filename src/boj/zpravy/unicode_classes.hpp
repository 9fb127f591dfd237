#pragma once
// Unicode letter and number classes, and strict UTF-8 decoding, for the
// character-name rules of the game payloads.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zv {

bool is_alphabetic_scalar(char32_t c);
bool is_numeric_scalar(char32_t c);

// Decodes well-formed UTF-8 only: no overlong forms, no surrogates, nothing
// above U+10FFFF, no truncated sequence.
std::optional<std::u32string> decode_utf8(std::span<const std::uint8_t> bytes);

} // namespace zv
