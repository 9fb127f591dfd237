#pragma once
// The bits of UTF-8 handling the log needs: cleaning raw bytes and Unicode
// white space.

#include <string>
#include <string_view>
#include <vector>

namespace zv {

// `bytes` with every ill-formed sequence replaced by U+FFFD, one replacement
// per maximal ill-formed part (the way standard decoders count them).
std::string utf8_lossy(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// Pieces of `text` between runs of Unicode white space; empty pieces skipped.
std::vector<std::string_view> split_unicode_whitespace(std::string_view text);

std::string_view trim_unicode_whitespace(std::string_view text);

} // namespace zv
