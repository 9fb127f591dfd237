#pragma once
// Bodies of the combat meter commands that read the published views or set
// the flags and switches the processing thread obeys.

#include "boj/funkce.hpp"
#include "prikazy/dispatch.hpp"

#include <optional>
#include <string>

namespace zv {
struct Boj;
}

namespace zv::prikazy {

CommandAnswer boj_svet(Boj& boj);
CommandAnswer boj_meny(Boj& boj);
CommandAnswer boj_pety(Boj& boj);
CommandAnswer boj_buffy(Boj& boj);
CommandAnswer boj_vybava(Boj& boj);

CommandAnswer boj_novy(Boj& boj);
CommandAnswer boj_rezim(Boj& boj, bool jen_bossove);
CommandAnswer boj_region(Boj& boj, const std::string& region);
CommandAnswer boj_moje_postava(Boj& boj, const std::optional<std::string>& jmeno);
CommandAnswer boj_funkce(Boj& boj, const Funkce& funkce);
CommandAnswer boj_nahravat(Boj& boj, bool zap);

CommandAnswer app_build();

// The build identifier the pages and the service see.
inline constexpr const char* k_build_id = "67252d5c61-20261214T0626Z";

} // namespace zv::prikazy
