/*
 * Holds the running sums from which the fight and PvP rows are later computed. The records store
 * raw amounts, counts and times; rates and shares are derived when a summary is built. Each kind
 * of activity with a rate has its own pair of first and last time, where an empty first time means
 * it has not happened yet.
 */
#pragma once
// Per-fight and PvP tally records kept in the fight context.

#include "boj/historie/zaznam.hpp"
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace zv {

// One skill's share of a tally, held in maps keyed by skill id.
struct SkillTally {
    std::uint64_t amount = 0;
    std::uint32_t hits = 0;
    std::uint32_t critical_hits = 0;
    // The divisor of the crit rate, used in place of `hits`.
    std::uint32_t crit_eligible_hits = 0;
};

// Shields count uses and have no crit figures.
struct ShieldSkillTally {
    std::uint64_t amount = 0;
    std::uint32_t uses = 0;
};

struct PlayerTally {
    std::uint64_t damage = 0;
    std::uint64_t effective_damage = 0;
    std::uint32_t hits = 0;
    std::uint32_t critical_hits = 0;
    std::uint32_t crit_eligible_hits = 0;
    // Optional because 0 could be a real time; while empty, span_seconds answers one second and
    // ignores the last time.
    std::optional<std::uint64_t> first_damage_time;
    std::uint64_t last_damage_time = 0;
    std::unordered_map<std::uint32_t, SkillTally> per_skill_damage;
    std::uint64_t healing = 0;
    // Separate from the damage times, so a pause in attacking does not change the healing rate.
    std::optional<std::uint64_t> first_heal_time;
    std::uint64_t last_heal_time = 0;
    std::unordered_map<std::uint32_t, SkillTally> per_skill_healing;
    std::uint64_t absorbed = 0; // absorbed by shields on this player
    std::unordered_map<std::uint32_t, SkillTally> per_skill_absorbed;
    std::uint64_t healing_received = 0;
    std::unordered_map<std::string, std::uint64_t> heal_sources;
    std::uint64_t prevented_self = 0;
    std::uint64_t prevented_others = 0;
    std::unordered_map<std::uint32_t, SkillTally> per_skill_prevented;
    std::uint64_t shields_self = 0;
    std::uint64_t shields_others = 0;
    std::optional<std::uint64_t> first_shield_time;
    std::uint64_t last_shield_time = 0;
    std::unordered_map<std::uint32_t, ShieldSkillTally> per_skill_shields;
    std::unordered_map<std::string, std::uint64_t> shield_recipients; // at most 64 names
    std::uint64_t shield_capacity = 0;
    std::uint64_t shields_received = 0;
};

// A smaller set than PlayerTally: damage alone is split by skill, and healing and shields keep
// just totals and times.
struct PvpSideTally {
    std::uint32_t deaths = 0;
    std::uint32_t kills = 0;
    std::uint64_t damage = 0;
    std::uint32_t hits = 0;
    std::uint32_t critical_hits = 0;
    std::uint32_t crit_eligible_hits = 0;
    std::optional<std::uint64_t> first_damage_time;
    std::uint64_t last_damage_time = 0;
    std::unordered_map<std::uint32_t, SkillTally> per_skill_damage;
    std::uint64_t healing = 0;
    std::optional<std::uint64_t> first_heal_time;
    std::uint64_t last_heal_time = 0;
    std::uint64_t absorbed = 0;
    // The summary adds this to `prevented_others` with saturation; the two shield sums below are
    // joined the same way.
    std::uint64_t prevented_self = 0;
    std::uint64_t prevented_others = 0;
    std::uint64_t shields_self = 0;
    std::uint64_t shields_others = 0;
    std::optional<std::uint64_t> first_shield_time;
    std::uint64_t last_shield_time = 0;
};

// Has no times, so an enemy gets totals but no rate.
struct PvpEnemyTally {
    std::uint32_t kills = 0;
    std::uint32_t deaths = 0;
    // Skill id to weight, used to detect the enemy's class; a weight of 0 still counts as 1 there.
    std::unordered_map<std::uint32_t, std::uint64_t> class_skill_weights;
    std::uint64_t damage_dealt = 0;
    // The larger of this and `damage_dealt` sets the enemy's rank in the summary.
    std::uint64_t damage_taken = 0;
    std::uint32_t hits = 0;
};

// Who last hit a PvP victim; side 0 our side, 1 own server outside the party, 2 an enemy.
struct PvpLastHit {
    std::string attacker;
    std::uint64_t time = 0;
    std::uint8_t side = 0;
};

} // namespace zv
