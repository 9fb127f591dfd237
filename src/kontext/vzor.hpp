#pragma once
// Patterns of the declared configuration: "*" stands for any run of
// characters (also none); every other character stands for itself.

#include <string_view>

namespace zv {

bool matches_pattern(std::string_view pattern, std::string_view text);

} // namespace zv
