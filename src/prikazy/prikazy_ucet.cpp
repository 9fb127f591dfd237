#include "prikazy/prikazy_ucet.hpp"

#include "prikazy/odpoved.hpp"

namespace zv::prikazy {

CommandAnswer ucet_cekej_na_prihlaseni(AppHandle&) { return not_available_yet("ucet_cekej_na_prihlaseni"); }
CommandAnswer ucet_uloz_token(const std::string&) { return not_available_yet("ucet_uloz_token"); }
CommandAnswer ucet_nacti_token() { return not_available_yet("ucet_nacti_token"); }
CommandAnswer ucet_smaz_token() { return not_available_yet("ucet_smaz_token"); }
CommandAnswer ucet_nazev_pc() { return not_available_yet("ucet_nazev_pc"); }

} // namespace zv::prikazy
