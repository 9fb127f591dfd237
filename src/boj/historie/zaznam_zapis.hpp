#pragma once
// JSON writers of the fight record and its parts. The status record uses the
// part writers too, so a record looks the same live as in the history.

#include "boj/historie/zaznam.hpp"
#include "spolecne/json_zapis.hpp"

#include <optional>
#include <span>
#include <string_view>

namespace zv {

// Whole objects.
void serialize_history_record(JsonWriter& w, const Zaznam& record);
void serialize_last_death(JsonWriter& w, const PosledniSmrt& death);

// Members: each writes its key and value into the object being written.
void serialize_history_players(JsonWriter& w, std::span<const HracZaznamu> rows);
void serialize_pvp_detail(JsonWriter& w, const std::optional<PvpDetail>& detail);
void serialize_pvp_enemy_rows(JsonWriter& w, std::span<const NepritelPvp> rows);
void serialize_kill_list(JsonWriter& w, std::span<const Zabiti> kills);
void serialize_death_list(JsonWriter& w, std::span<const PosledniSmrt> deaths);
void serialize_pvp_side_rows(JsonWriter& w, std::span<const RadekPvp> rows);
void serialize_player_class(JsonWriter& w, const std::optional<TridaHrace>& trida);
void serialize_skill_rows(JsonWriter& w, std::string_view key, std::span<const SkillRadek> rows);
void serialize_heal_sources(JsonWriter& w, std::span<const ZdrojLeceni> rows);
void serialize_shield_recipients(JsonWriter& w, std::span<const PrijemceStitu> rows);

} // namespace zv
