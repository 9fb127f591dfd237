#pragma once
// Random bytes from the system's secure source.

#include "spolecne/vysledek.hpp"

#include <string>

namespace zv::platforma {

// `bytes` random bytes written as lower-case hex.
Result<std::string> random_hex(std::size_t bytes);

} // namespace zv::platforma
