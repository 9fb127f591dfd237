#pragma once
// Bodies of the capture control and status commands.

#include "prikazy/dispatch.hpp"

namespace zv {
struct Boj;
struct CaptureEnvironment;
}

namespace zv::prikazy {

CommandAnswer boj_stav(Boj& boj);
CommandAnswer boj_spust(AppHandle& app, Boj& boj);
CommandAnswer boj_zastav(Boj& boj);

// The same against a given system (tests stand in for the sources and rights).
CommandAnswer boj_stav_with(Boj& boj, const CaptureEnvironment& env);
CommandAnswer boj_spust_with(AppHandle& app, Boj& boj, const CaptureEnvironment& env);

} // namespace zv::prikazy
