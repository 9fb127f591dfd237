#pragma once
// Bodies of the start-with-the-system commands.

#include "prikazy/dispatch.hpp"

namespace zv::prikazy {

CommandAnswer spusteni_stav();
// Runs on the asynchronous run time.
CommandAnswer spusteni_nastav(bool zapnout);

} // namespace zv::prikazy
