#pragma once
// The JSON form of the status record: its 21 members in order, every one of them.

#include "boj/souboj/meter_status.hpp"
#include "spolecne/json_zapis.hpp"

namespace zv {

void serialize_funkce(const Funkce& f, JsonWriter& w);
void serialize_meter_status(const MeterStatus& s, JsonWriter& w);

} // namespace zv
