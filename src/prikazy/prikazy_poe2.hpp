#pragma once
// Bodies of the Path of Exile 2 log follower commands.

#include "prikazy/dispatch.hpp"

#include <string>

namespace zv {
struct Poe2Watch;
}

namespace zv::prikazy {

CommandAnswer poe2_najdi_client_txt();
CommandAnswer poe2_sleduj(AppHandle& app, Poe2Watch& poe2, const std::string& cesta);
CommandAnswer poe2_stav(Poe2Watch& poe2);
CommandAnswer poe2_zastav(Poe2Watch& poe2);

} // namespace zv::prikazy
