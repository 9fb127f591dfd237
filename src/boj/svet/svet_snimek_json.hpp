#pragma once
#include "boj/svet/svet_snimek.hpp"
#include "spolecne/json_zapis.hpp"

namespace zv {

// Also the content of svet.json.
void serialize_world_snapshot(const SvetSnimek& s, JsonWriter& w);

} // namespace zv
