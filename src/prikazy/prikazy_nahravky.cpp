#include "prikazy/prikazy_nahravky.hpp"

#include "prikazy/odpoved.hpp"

namespace zv::prikazy {

CommandAnswer boj_otevri_nahravky(AppHandle&, Boj&) { return not_available_yet("boj_otevri_nahravky"); }
CommandAnswer boj_smaz_nahravky(Boj&) { return not_available_yet("boj_smaz_nahravky"); }

} // namespace zv::prikazy
