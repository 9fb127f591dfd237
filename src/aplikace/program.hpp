#pragma once
// The program's part of the shell: the command dispatcher over the managed
// states, setup's registration of `boj` and `poe2`, the recordings pruning at
// start and the capture wind-down at exit.

#include "aplikace/sestaveni.hpp"

namespace zv {

ProgramHandlers program_handlers();

} // namespace zv
