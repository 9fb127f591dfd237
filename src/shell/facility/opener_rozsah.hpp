#pragma once
// What the opener may hand to the desktop: addresses of the opener's scope
// only (mail, telephone and web links), never a file or a program.

#include "spolecne/vysledek.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace zv::facility {

// The address as it will be opened, or why it is refused.
Result<std::string> check_open_url(const std::vector<std::string>& scope, std::string_view url);

} // namespace zv::facility
