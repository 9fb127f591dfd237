#include "prikazy/prikazy_poe2.hpp"

#include "prikazy/odpoved.hpp"

namespace zv::prikazy {

CommandAnswer poe2_najdi_client_txt() { return not_available_yet("poe2_najdi_client_txt"); }
CommandAnswer poe2_sleduj(AppHandle&, Poe2Watch&, const std::string&) { return not_available_yet("poe2_sleduj"); }
CommandAnswer poe2_stav(Poe2Watch&) { return not_available_yet("poe2_stav"); }
CommandAnswer poe2_zastav(Poe2Watch&) { return not_available_yet("poe2_zastav"); }

} // namespace zv::prikazy
