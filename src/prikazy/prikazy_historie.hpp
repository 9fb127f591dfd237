#pragma once
// Bodies of the fight history commands.

#include "prikazy/dispatch.hpp"

#include <cstdint>

namespace zv {
struct Boj;
}

namespace zv::prikazy {

CommandAnswer boj_historie(Boj& boj);
CommandAnswer boj_smaz_zaznam(Boj& boj, std::uint64_t cas_ms);
CommandAnswer boj_vycisti_historii(Boj& boj);

} // namespace zv::prikazy
