/*
 * Turns a fight's bookings into text and compares texts, so a decoder test needs no field-by-field
 * checks. The probes are prepared fights. For each one the message is decoded into one copy while
 * the expected hit is applied to a second copy with apply_hit, and the two texts must match. Only
 * what booked_effects prints takes part in the comparison, so a new tally field goes unchecked
 * until it is printed there.
 */
#include "podpora/tally_probe.hpp"

#include "boj/souboj/tallies.hpp"
#include "boj/zpravy/combat_decoder.hpp"

#include <map>
#include <set>
#include <sstream>

namespace zv::test {
namespace {

// An unordered map may iterate differently in two equal fights; copying it into an ordered map
// makes the text depend on the contents alone.
void put_skills(std::ostringstream& out, const std::unordered_map<std::uint32_t, SkillTally>& skills)
{
    const std::map<std::uint32_t, SkillTally> sorted(skills.begin(), skills.end());
    for (const auto& [id, s] : sorted)
        out << " [" << id << ' ' << s.amount << ' ' << s.hits << ' ' << s.critical_hits << ' ' << s.crit_eligible_hits
            << ']';
}

template <typename Map>
void put_amounts(std::ostringstream& out, const Map& amounts)
{
    const std::map<typename Map::key_type, typename Map::mapped_type> sorted(amounts.begin(), amounts.end());
    for (const auto& [k, v] : sorted)
        out << " (" << k << ' ' << v << ')';
}

} // namespace

std::string booked_effects(const FightContext& c)
{
    std::ostringstream out;
    // An unset start or target prints as 0, the same text as a stored 0.
    out << "fight " << c.fight_start.value_or(0) << ' ' << int(c.fight_state) << ' ' << c.target.value_or(0) << ' '
        << c.last_activity << '\n';
    const std::map<std::string, PlayerTally> tallies(c.tallies.begin(), c.tallies.end());
    for (const auto& [name, t] : tallies) {
        out << "tally " << name << " dmg " << t.damage << ' ' << t.effective_damage << ' ' << t.hits << ' '
            << t.critical_hits << ' ' << t.crit_eligible_hits << " heal " << t.healing << " abs " << t.absorbed
            << " recv " << t.healing_received << " dt " << t.prevented_self << ' ' << t.prevented_others;
        put_skills(out, t.per_skill_damage);
        put_skills(out, t.per_skill_healing);
        put_skills(out, t.per_skill_absorbed);
        put_skills(out, t.per_skill_prevented);
        put_amounts(out, t.heal_sources);
        out << '\n';
    }
    // Recent and logged hits stay in container order, unsorted, so the sequence in which hits were
    // booked is part of the comparison.
    for (const auto& h : c.recent_hits)
        out << "recent " << h.time << ' ' << h.attacker << ' ' << h.amount << ' ' << h.skill << ' ' << h.absorbed << '\n';
    for (const auto& h : c.hit_log)
        out << "logged " << h.attacker << ' ' << h.skill << ' ' << h.amount << '\n';
    const std::set<std::uint64_t> users(c.character_entities.begin(), c.character_entities.end());
    for (auto e : users)
        out << "class-skill user " << e << '\n';
    const std::map<std::string, PvpSideTally> side(c.pvp_side_rows.begin(), c.pvp_side_rows.end());
    for (const auto& [name, r] : side)
        out << "side " << name << ' ' << r.damage << ' ' << r.hits << ' ' << r.healing << ' ' << r.absorbed << '\n';
    const std::map<std::string, PvpEnemyTally> enemies(c.pvp_enemy_rows.begin(), c.pvp_enemy_rows.end());
    for (const auto& [name, r] : enemies) {
        out << "enemy " << name << ' ' << r.damage_dealt << ' ' << r.damage_taken << ' ' << r.hits;
        put_amounts(out, r.class_skill_weights);
        out << '\n';
    }
    return out.str();
}

std::vector<FightContext> hit_probes(std::uint64_t source, std::uint64_t target, std::uint64_t now)
{
    std::vector<FightContext> probes(2);
    FightContext& by_me = probes[0];
    by_me.own_entity = source;
    by_me.entity_names[source] = "Ja";
    by_me.entities[target] = EntityRecord{1'000'000'000, 1'000'000'000, 777, 0, 0, 0};
    by_me.all_fights = true;
    // The times are unsigned, so `now` must be at least 1000 or the subtraction wraps to a huge
    // value.
    by_me.fight_start = now - 1000;
    by_me.last_activity = now - 1000;

    FightContext& on_me = probes[1];
    on_me.own_entity = target;
    on_me.entity_names[target] = "Ja";
    on_me.fight_start = now - 1000;
    on_me.last_activity = now - 1000;
    // A heal on oneself right after an appearance is an echo: only real heals are dropped.
    on_me.appearance_times[target] = now - 1000;
    return probes;
}

::testing::AssertionResult books_as(const std::vector<FightContext>& probes, const GameMessage& message,
                                    const std::optional<HitEvent>& expected, std::uint64_t now)
{
    bool traced = false;
    for (std::size_t i = 0; i < probes.size(); ++i) {
        // Both copies start from the same probe, so a difference in the text can only come from
        // decoding versus apply_hit. Without an expected hit `wanted` stays untouched, and
        // decoding must then leave the booked text unchanged.
        FightContext decoded = probes[i];
        decode_combat_message(decoded, message, now);
        FightContext wanted = probes[i];
        if (expected)
            apply_hit(wanted, *expected, now);
        const std::string got = booked_effects(decoded);
        const std::string want = booked_effects(wanted);
        if (got != want)
            return ::testing::AssertionFailure() << "probe " << i << " booked\n" << got << "instead of\n" << want;
        // One probe that changes is enough, since a hit may leave no mark in a fight seen from the
        // other side.
        traced = traced || want != booked_effects(probes[i]);
    }
    // Without this check a hit that both paths ignore would give equal texts everywhere and pass
    // without proving anything.
    if (expected && !traced)
        return ::testing::AssertionFailure() << "the expected hit left no trace in any probe";
    return ::testing::AssertionSuccess();
}

} // namespace zv::test
