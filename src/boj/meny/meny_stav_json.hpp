#pragma once
#include "boj/meny/meny_stav.hpp"
#include "spolecne/json_zapis.hpp"

namespace zv {

// The view form (`znamo`, `polozky`); the saved file has a form of its own.
void serialize_currency_state(const MenyStav& m, JsonWriter& w);

} // namespace zv
