#pragma once
// The Content-Security-Policy text the shell sends with the pages.

#include "kontext/kontext.hpp"

#include <span>
#include <string>
#include <string_view>

namespace zv {

// The directives in their order, "name src src; name src". `script_sources`
// are added to script-src (unless it is kept as written).
std::string policy_header(const SecurityPolicy& policy, std::span<const std::string_view> script_sources);

} // namespace zv
