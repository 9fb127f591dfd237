#include "prikazy/prikazy_historie.hpp"

#include "prikazy/odpoved.hpp"

namespace zv::prikazy {

CommandAnswer boj_historie(Boj&) { return not_available_yet("boj_historie"); }
CommandAnswer boj_smaz_zaznam(Boj&, std::uint64_t) { return not_available_yet("boj_smaz_zaznam"); }
CommandAnswer boj_vycisti_historii(Boj&) { return not_available_yet("boj_vycisti_historii"); }

} // namespace zv::prikazy
