/*
 * Passes the account commands on to functions of the same names in zv; the zv:: prefix keeps each
 * call from finding its own wrapper here instead.
 */
#include "prikazy/prikazy_ucet.hpp"

#include "prikazy/app_handle.hpp"
#include "ucet/ucet_prikazy.hpp"

namespace zv::prikazy {

CommandAnswer ucet_cekej_na_prihlaseni(AppHandle& app) { return zv::ucet_cekej_na_prihlaseni(app.emitter_handle()); }
CommandAnswer ucet_uloz_token(const std::string& token) { return zv::ucet_uloz_token(token); }
CommandAnswer ucet_nacti_token() { return zv::ucet_nacti_token(); }
CommandAnswer ucet_smaz_token() { return zv::ucet_smaz_token(); }
CommandAnswer ucet_nazev_pc() { return zv::ucet_nazev_pc(); }

} // namespace zv::prikazy
