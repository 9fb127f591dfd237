#pragma once
// The boss sighting log inside the world snapshot, and the map of boss
// entities in view that lets a boss leaving with reason 3 count as a kill.

#include "boj/svet/world_part.hpp"
#include "boj/zpravy/payload_reader.hpp"

#include <cstdint>
#include <unordered_map>

namespace zv {

inline constexpr std::size_t kMaxBossEntries = 60;
inline constexpr std::size_t kMaxBossTimes = 5;
inline constexpr std::uint64_t kSameKillWindowMs = 60'000;
inline constexpr std::size_t kMaxBossEntities = 20'000;

using BossEntityMap = std::unordered_map<std::uint64_t, std::uint32_t>;

std::optional<std::string> boss_name_by_npc_id(const WorldPart& world, std::uint32_t npc_id);
// The id's entry, made at the end of the list when the boss table names the id.
BossPozorovani* boss_entry_for_npc(WorldPart& world, std::uint32_t npc_id);

void record_boss_kill(WorldPart& world, std::uint32_t npc_id, std::uint64_t time);
void record_boss_spawn(WorldPart& world, std::uint32_t npc_id, std::uint64_t time);
// Latest sighting first (stable), at most 60 entries.
void sort_boss_list(std::vector<BossPozorovani>& bosses);

void handle_npc_killed(WorldPart& world, Payload payload, std::int64_t time);
void handle_boss_appear(WorldPart& world, BossEntityMap& entities, Payload payload);
void handle_boss_gone(WorldPart& world, BossEntityMap& entities, Payload payload, std::int64_t time);

} // namespace zv
