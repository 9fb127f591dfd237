#pragma once
// The JSON form of the live fight summary (member `souboj` of the status
// record), with its player rows, target status and PvP part.

#include "boj/souboj/fight_summary.hpp"
#include "spolecne/json_zapis.hpp"

#include <string>

namespace zv {

void serialize_fight_summary(JsonWriter& w, const FightSummary& summary);
void serialize_pvp_summary(JsonWriter& w, const PvpSummary& summary);
// The compact text of one summary, as the status record keeps it.
std::string fight_summary_json(const FightSummary& summary);

} // namespace zv
