// Target classes, the end of a fight with its record, the reset, the tick's
// fight duties and the feature switches.
#include "boj/meter_state.hpp"
#include "boj/souboj/feature_switches.hpp"
#include "boj/souboj/tallies.hpp"
#include "boj/zpravy/fight_context.hpp"

#include <algorithm>

namespace zv {
namespace {

// Idle gaps for the automatic end: 30 s for targets ranked 2 or more (boss, silny), 8 s for
// everything else, a missing target included.
constexpr std::uint64_t k_strong_timeout_ms = 30'000;
constexpr std::uint64_t k_weak_timeout_ms = 8000;
// Full health that separates ordinary mobs from strong ones. Both the classification and the late
// release of an unknown kill use it, so changing it moves both.
constexpr std::uint64_t k_strong_max_hp = 2'000'000;
constexpr std::uint64_t k_pending_wait_ms = 3000;
constexpr double k_min_unkilled_s = 5.0;
constexpr std::size_t k_record_skill_rows = 15;

// Orders the classes for choosing a target and an idle timeout. An ordinary mob (no class) and an
// unknown target both give 0, so neither outranks the other.
int rank_of(const std::optional<TargetClass>& cls)
{
    if (!cls)
        return 0;
    if (cls->label == "boss")
        return 3;
    if (cls->label == "silny")
        return 2;
    if (cls->label == "figurina")
        return 1;
    return 0;
}

// Keeps the order of the input and clamps to its length: 4 rows with n = 15 give 4 rows.
std::vector<SkillRadek> first_rows(const std::vector<SkillRadek>& rows, std::size_t n)
{
    return {rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(std::min(n, rows.size()))};
}

// Copies the values a stored record needs from a live row. Shares of the team, the crit rate, the
// hit count and the short top list stay out, and each skill list is cut to k_record_skill_rows.
HracZaznamu record_row(const PlayerRow& r)
{
    HracZaznamu h;
    h.nazev = r.nazev;
    h.ja = r.ja;
    h.poskozeni = r.poskozeni;
    h.dps = r.dps;
    h.aktivni_s = r.aktivni_s;
    h.pct_boss = r.pct_boss;
    h.skilly = first_rows(r.skilly_detail, k_record_skill_rows);
    h.leceni = r.leceni;
    h.hps = r.hps;
    h.skilly_leceni = first_rows(r.skilly_leceni, k_record_skill_rows);
    h.pohlceno = r.pohlceno;
    h.skilly_pohlceno = first_rows(r.skilly_pohlceno, k_record_skill_rows);
    h.prijate_leceni = r.prijate_leceni;
    h.zdroje_leceni = r.zdroje_leceni;
    h.stity = r.stity;
    h.stity_sobe = r.stity_sobe;
    h.stity_ostatnim = r.stity_ostatnim;
    h.sps = r.sps;
    h.stity_kapacita = r.stity_kapacita;
    h.stity_vyuziti = r.stity_vyuziti;
    h.skilly_stity = first_rows(r.skilly_stity, k_record_skill_rows);
    h.prijemci_stitu = r.prijemci_stitu;
    h.prijato_stitem = r.prijato_stitem;
    h.dt = r.dt;
    h.dt_sobe = r.dt_sobe;
    h.dt_ostatnim = r.dt_ostatnim;
    h.skilly_dt = first_rows(r.skilly_dt, k_record_skill_rows);
    h.trida = r.trida;
    h.server_id = r.server_id;
    return h;
}

// Builds the record from the class and summary the caller already has, so both must describe the
// same target. The start time falls back to 0 when no fight start is set.
Zaznam fight_record(const FightContext& c, const TargetClass& cls, const FightSummary& summary, bool killed)
{
    Zaznam z;
    z.cas_ms = c.fight_start.value_or(0);
    z.boss = cls.name;
    z.sablona = cls.template_id;
    z.mapa = c.zone;
    z.trvani_s = summary.trvani_s;
    z.zabit = killed;
    z.celkem = summary.celkem;
    z.max_hp = cls.max_hp;
    z.hraci.reserve(summary.radky.size());
    for (const auto& row : summary.radky)
        z.hraci.push_back(record_row(row));
    z.druh = cls.label;
    return z;
}

} // namespace

// Tests run from the most certain to the least, and the first match wins. An empty result means an
// ordinary mob, while "neznamy" means the entity or its template is not known yet; end_fight
// treats the two differently. Example: group 0 with 1,999,999 max HP and no earlier match gives an
// empty result, with 2,000,000 it gives "silny".
std::optional<TargetClass> classify_target(const FightContext& context, std::uint64_t entity)
{
    TargetClass cls;
    auto it = context.entities.find(entity);
    if (it != context.entities.end()) {
        const EntityRecord& r = it->second;
        cls.hp = r.hp;
        cls.max_hp = r.max_hp;
        cls.template_id = r.template_id;
        cls.engaged = r.from_hp;
        cls.group = r.group;
        cls.dummy = r.dummy;
    }
    // Moves cls out, so it may run only once per call; every use returns its result at once.
    auto labelled = [&](const char* label, std::string name) {
        cls.label = label;
        cls.name = std::move(name);
        return std::optional<TargetClass>(std::move(cls));
    };
    // Comes before the template test, so an entity flagged as a dummy is recognised even while its
    // template is still 0.
    if (it != context.entities.end() && it->second.dummy != 0)
        return labelled("figurina", "Training Dummy");
    if (it == context.entities.end() || it->second.template_id == 0)
        return labelled("neznamy", "?");
    const EntityRecord& r = it->second;
    if (auto boss = context.catalogs->boss_name_for_template(r.template_id, r.group))
        return labelled("boss", std::move(*boss));
    if (r.template_id == 2'400'032 || r.template_id == 2'500'075 || context.learned_dummy_templates.contains(r.template_id))
        return labelled("figurina", "Training Dummy");
    // Only group 0 is filtered by health; a target in another group counts as strong however
    // little HP it has.
    if (r.group == 0 && r.max_hp < k_strong_max_hp)
        return std::nullopt;
    return labelled("silny", "#" + std::to_string(r.template_id));
}

// Classifies the target anew on each call, so the timeout grows from 8 s to 30 s as soon as the
// target is recognised as a boss.
std::uint64_t fight_idle_timeout_ms(const FightContext& context)
{
    if (!context.target)
        return k_weak_timeout_ms;
    const auto cls = classify_target(context, *context.target);
    return rank_of(cls) >= 2 ? k_strong_timeout_ms : k_weak_timeout_ms;
}

// The comparison is strict: a target of equal rank does not replace the current one, which keeps
// two bosses from taking turns.
bool outranks_current_target(const FightContext& context, std::uint64_t new_entity, std::uint64_t current_entity)
{
    return rank_of(classify_target(context, new_entity)) > rank_of(classify_target(context, current_entity));
}

// Changes the state first and then decides whether the fight earns a record. Every early return
// below therefore still leaves the fight ended, just without a record.
void end_fight(FightContext& context, bool killed)
{
    if (!context.fight_open())
        return;
    context.fight_state = killed ? fight_state::killed : fight_state::ended;
    if (!context.target)
        return;
    const auto cls = classify_target(context, *context.target);
    if (!cls)
        return;
    // The duration runs from the start to the last activity, so the idle wait before a timeout
    // does not lengthen the recorded fight.
    const FightSummary summary = compute_fight_summary(context, context.last_activity);
    // The total covers only the user and the party, so a fight in which just strangers dealt
    // damage leaves no record.
    if (summary.celkem == 0)
        return;
    // A killed target without a known template is held back instead of stored, and run_fight_tick
    // decides on it later. An unkilled one is dropped. A newer pending record replaces an older
    // one.
    if (cls->label == "neznamy") {
        if (!killed)
            return;
        context.pending_unknown_record = fight_record(context, *cls, summary, killed);
        context.pending_unknown_time = context.last_activity;
        return;
    }
    // An unkilled fight of 4.9 s is dropped and one of 5.0 s is kept; a kill is recorded however
    // short it was.
    if (!killed && summary.trvani_s < k_min_unkilled_s)
        return;
    context.finished_records.push_back(fight_record(context, *cls, summary, killed));
}

// Returns to an open fight with no start and no target. Finished and pending records are left
// alone, so results of earlier fights survive a reset; a caller that wants them gone must clear
// them itself, as apply_feature_switches does.
void reset_fight_state(FightContext& context)
{
    context.fight_start.reset();
    context.last_activity = 0;
    context.tallies.clear();
    context.damage_ring.clear();
    context.hit_log.clear();
    context.target_hp_ring.clear();
    context.target_hp_sample.reset();
    context.target.reset();
    context.target_alive_again = false;
    context.fight_state = fight_state::open;
    context.last_hit_on_target = 0;
    context.other_attackers.clear();
}

void run_fight_tick(FightContext& context, std::uint64_t now)
{
    // Once the wait is over the pending record is taken out in any case, but only one with at
    // least k_strong_max_hp is passed on, relabelled "silny". This step leaves its name as it is.
    if (context.pending_unknown_record && elapsed_ms(now, context.pending_unknown_time) > k_pending_wait_ms) {
        Zaznam record = std::move(*context.pending_unknown_record);
        context.pending_unknown_record.reset();
        if (record.max_hp >= k_strong_max_hp) {
            record.druh = "silny";
            context.finished_records.push_back(std::move(record));
        }
    }
    // Strictly longer than the timeout: at exactly 8000 ms a weak fight stays open, in line with
    // the test for a running fight in compute_fight_summary.
    if (context.fight_open() && fight_idle_timeout_ms(context) < elapsed_ms(now, context.last_activity))
        end_fight(context, false);
    if (context.pvp_active() && elapsed_ms(now, context.last_pvp_activity) > fight_limits::pvp_current_ms)
        end_pvp_episode(context);
}

// Ending the fight may add a finished record, so records have to be taken after this call, not
// before it.
void close_fights_at_stop(FightContext& context)
{
    end_fight(context, false);
    end_pvp_episode(context);
}

// Hands each record over once. Moving the elements leaves empty shells in the vector, hence the
// explicit clear.
std::vector<Zaznam> take_finished_records(FightContext& context)
{
    std::vector<Zaznam> records(std::make_move_iterator(context.finished_records.begin()),
                                std::make_move_iterator(context.finished_records.end()));
    context.finished_records.clear();
    return records;
}

void apply_feature_switches(MeterState& state, const Funkce& switches)
{
    // Turning dps on clears the fight just as turning it off does, so no tallies carry over from
    // one setting to the other. The old value is needed for this test, which is why the switches
    // are stored last.
    if (switches.dps != state.funkce.dps) {
        FightContext& c = state.fight;
        reset_fight_state(c);
        c.pending_unknown_record.reset();
        c.last_ordinary_mob_hit.reset();
        c.finished_records.clear();
        reset_pvp_state(c);
        c.last_pvp_summary.reset();
    }
    // The buff tracker empties its own live buffs when `buffy` goes off; its
    // state is not part of the fight.
    state.funkce = switches;
}

} // namespace zv
