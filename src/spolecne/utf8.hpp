#pragma once
// UTF-8 rules for untrusted bytes (requests, log lines): lossy decoding,
// validity, white space and the UTF-16 length of a text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Each maximal invalid subsequence becomes one U+FFFD.
std::string utf8_lossy(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

// Unicode White_Space.
bool is_unicode_whitespace(char32_t c);
// Words between runs of white space; `text` must be valid UTF-8.
std::vector<std::string_view> split_unicode_whitespace(std::string_view text);
// `text` without white space at either end; `text` must be valid UTF-8.
std::string_view trim_unicode_whitespace(std::string_view text);

// No unpaired surrogate among the UTF-16 code units.
bool is_valid_utf16(std::u16string_view units);

// Code units of the text's UTF-16 form; an invalid byte counts as one unit,
// as it would after lossy conversion.
std::size_t utf16_length(std::string_view text);

} // namespace zv
