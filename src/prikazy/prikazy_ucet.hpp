#pragma once
// Bodies of the account commands.

#include "prikazy/dispatch.hpp"

#include <string>

namespace zv::prikazy {

CommandAnswer ucet_cekej_na_prihlaseni(AppHandle& app);
CommandAnswer ucet_uloz_token(const std::string& token);
CommandAnswer ucet_nacti_token();
CommandAnswer ucet_smaz_token();
CommandAnswer ucet_nazev_pc();

} // namespace zv::prikazy
