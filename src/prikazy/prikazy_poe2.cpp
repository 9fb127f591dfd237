/*
 * Forwards the Path of Exile 2 log commands to the functions of the same names in zv; poe2_sleduj
 * also passes on the app's event emitter.
 */
#include "prikazy/prikazy_poe2.hpp"

#include "poe2/poe2_prikazy.hpp"
#include "prikazy/app_handle.hpp"

namespace zv::prikazy {

CommandAnswer poe2_najdi_client_txt() { return zv::poe2_najdi_client_txt(); }
CommandAnswer poe2_sleduj(AppHandle& app, Poe2Watch& poe2, const std::string& cesta)
{
    return zv::poe2_sleduj(poe2, cesta, app.emitter_handle());
}
CommandAnswer poe2_stav(Poe2Watch& poe2) { return zv::poe2_stav(poe2); }
CommandAnswer poe2_zastav(Poe2Watch& poe2) { return zv::poe2_zastav(poe2); }

} // namespace zv::prikazy
