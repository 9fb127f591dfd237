#pragma once
// The process environment.

#include <optional>
#include <string>
#include <string_view>

namespace zv {

// The variable's value as the system holds it (UTF-8 where the system keeps
// UTF-16; on Linux the raw bytes, which need not be UTF-8), or nullopt when unset.
std::optional<std::string> environment_variable(std::string_view name);

} // namespace zv
