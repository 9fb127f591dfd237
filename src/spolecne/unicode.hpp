#pragma once
// Unicode properties and case mapping without a platform library, from tables
// generated at build time. Texts are UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace zv {

bool is_white_space(char32_t c);
bool is_alphabetic(char32_t c);
bool is_numeric(char32_t c);
inline bool is_alphanumeric(char32_t c) { return is_alphabetic(c) || is_numeric(c); }

// The code points of `utf8`, or nullopt when it is not valid UTF-8 (overlong
// forms, surrogates and values above U+10FFFF are invalid).
std::optional<std::u32string> decode_utf8(std::string_view utf8);
void append_utf8(std::string& out, char32_t c);


// `utf8` without White_Space at both ends. Text that is not valid UTF-8 is
// trimmed of its valid leading and trailing white space only.
std::string_view trim_white_space(std::string_view utf8);

// The lower-case form: the full mapping (U+0130 becomes "i" and U+0307),
// capital sigma becomes final sigma at the end of a word; every other code
// point takes its simple mapping. Invalid UTF-8 bytes are kept as they are.
std::string to_lower(std::string_view utf8);

} // namespace zv
