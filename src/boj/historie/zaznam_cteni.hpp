#pragma once
// Reading a stored fight record back, with the lenient rules of stored records.

#include "boj/historie/zaznam.hpp"
#include "spolecne/json_strom.hpp"
#include "spolecne/vysledek.hpp"

namespace zv {

Result<Zaznam> read_history_record(const JsonNode& node);

} // namespace zv
