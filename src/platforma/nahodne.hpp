#pragma once
// Random bytes from the system's secure source.

#include "spolecne/vysledek.hpp"

#include <span>
#include <string>

namespace zv::platforma {

// Fills all of `out`; the one part that differs per platform.
Result<void> fill_random(std::span<unsigned char> out);

// `bytes` random bytes written as lower-case hex.
Result<std::string> random_hex(std::size_t bytes);

} // namespace zv::platforma
