#pragma once
// Bodies of the capture control and status commands.

#include "prikazy/dispatch.hpp"

namespace zv {
struct Boj;
}

namespace zv::prikazy {

CommandAnswer boj_stav(Boj& boj);
CommandAnswer boj_spust(AppHandle& app, Boj& boj);
CommandAnswer boj_zastav(Boj& boj);

} // namespace zv::prikazy
