#pragma once
// Bodies of the recordings folder commands.

#include "prikazy/dispatch.hpp"

namespace zv {
struct Boj;
}

namespace zv::prikazy {

CommandAnswer boj_otevri_nahravky(AppHandle& app, Boj& boj);
CommandAnswer boj_smaz_nahravky(Boj& boj);

} // namespace zv::prikazy
