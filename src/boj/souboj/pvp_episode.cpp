// PvP episodes: the summary of the side and enemy rows, and the episode's end.
#include "boj/souboj/player_class.hpp"
#include "boj/souboj/saturating.hpp"
#include "boj/souboj/skill_rows.hpp"
#include "boj/souboj/tallies.hpp"
#include "boj/zpravy/fight_context.hpp"
#include "boj/zpravy/fight_rules.hpp"

#include <algorithm>

namespace zv {
namespace {

// Shortest episode, in seconds, that is recorded without a kill.
constexpr double k_min_recorded_s = 3.0;
// These two caps apply to the stored record; the live summary keeps all enemies and the longer
// skill lists.
constexpr std::size_t k_record_enemies = 30;
constexpr std::size_t k_record_skill_rows = 15;

std::optional<std::uint16_t> server_of(const FightContext& c, const std::string& name)
{
    auto it = c.server_words.find(name);
    if (it == c.server_words.end())
        return std::nullopt;
    return it->second;
}

// Turns one side tally into a display row. `celkem` is the damage of the whole side and has to be
// summed beforehand, since the row's share is divided by it.
RadekPvp side_row(const FightContext& c, const std::string& name, const PvpSideTally& t,
                  const std::optional<std::string>& user, std::uint64_t celkem)
{
    RadekPvp r;
    r.nazev = name;
    // While no own name is registered, the row named "Ty" counts as the user's; afterwards an
    // exact name match decides.
    r.ja = user ? *user == name : name == "Ty";
    if (r.ja) {
        // The user's server comes from the context's own field, not from the name lookup, and
        // stays unset until it is known.
        if (c.own_server_known)
            r.server_id = c.own_server_word;
    } else {
        r.server_id = server_of(c, name);
    }
    // Damage amounts alone feed the detection, so healing skills carry no weight here. The map
    // gives them in no fixed order, which the LastKey rule tolerates.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> entries;
    for (const auto& [id, s] : t.per_skill_damage)
        entries.emplace_back(id, s.amount);
    r.trida = detect_player_class(entries, name, c, ClassTieRule::LastKey);
    r.poskozeni = t.damage;
    // The span is at least one second, so a lone hit of 5,000 shows as 5,000 dps.
    r.aktivni_s = span_seconds(t.first_damage_time, t.last_damage_time);
    r.dps = r.poskozeni == 0 ? 0 : ratio_or_zero(static_cast<double>(r.poskozeni), r.aktivni_s);
    r.podil = quotient(r.poskozeni, celkem);
    r.leceni = t.healing;
    // Healing is divided by its own first-to-last span, not by the damage span; shields below work
    // the same way.
    r.hps = r.leceni == 0 ? 0 : ratio_or_zero(static_cast<double>(r.leceni), span_seconds(t.first_heal_time, t.last_heal_time));
    r.pohlceno = t.absorbed;
    r.stity_sobe = t.shields_self;
    r.stity_ostatnim = t.shields_others;
    r.stity = add_sat(r.stity_sobe, r.stity_ostatnim);
    r.sps = r.stity == 0 ? 0
                         : ratio_or_zero(static_cast<double>(r.stity), span_seconds(t.first_shield_time, t.last_shield_time));
    r.dt_sobe = t.prevented_self;
    r.dt_ostatnim = t.prevented_others;
    r.dt = add_sat(r.dt_sobe, r.dt_ostatnim);
    r.zasahu = t.hits;
    r.krit_pct = quotient(t.critical_hits, t.crit_eligible_hits);
    r.zabiti = t.kills;
    r.smrti = t.deaths;
    // Without a row class no skill is treated as foreign, so names and icons are looked up for all
    // rows. The catalogs must be set, as the pointer is followed unchecked.
    r.skilly_detail = build_skill_rows(t.per_skill_damage, r.poskozeni, std::nullopt, *c.catalogs);
    return r;
}

// The class comes from the skill weights, not from damage. Enemy rows carry no rates because their
// tally holds no times.
NepritelPvp enemy_row(const FightContext& c, const std::string& name, const PvpEnemyTally& e)
{
    NepritelPvp r;
    r.nazev = name;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> entries(e.class_skill_weights.begin(),
                                                                 e.class_skill_weights.end());
    r.trida = detect_player_class(entries, name, c, ClassTieRule::LastKey);
    r.server_id = server_of(c, name);
    r.poskozeni = e.damage_dealt;
    r.zasahu = e.hits;
    r.prijal = e.damage_taken;
    r.zabiti = e.kills;
    r.smrti = e.deaths;
    return r;
}

HracZaznamu record_row(const RadekPvp& r)
{
    HracZaznamu h;
    h.nazev = r.nazev;
    h.ja = r.ja;
    h.poskozeni = r.poskozeni;
    h.dps = r.dps;
    h.aktivni_s = r.aktivni_s;
    // The rows arrive sorted by damage, so the first 15 are the strongest; the minimum keeps the
    // end iterator inside a shorter list.
    h.skilly.assign(r.skilly_detail.begin(),
                    r.skilly_detail.begin() + static_cast<std::ptrdiff_t>(std::min(k_record_skill_rows, r.skilly_detail.size())));
    h.leceni = r.leceni;
    h.hps = r.hps;
    h.pohlceno = r.pohlceno;
    h.stity = r.stity;
    h.stity_sobe = r.stity_sobe;
    h.stity_ostatnim = r.stity_ostatnim;
    h.sps = r.sps;
    h.dt = r.dt;
    h.dt_sobe = r.dt_sobe;
    h.dt_ostatnim = r.dt_ostatnim;
    h.trida = r.trida;
    h.server_id = r.server_id;
    return h;
}

} // namespace

// Reads the context without changing it. `now` decides just whether the episode is still running;
// the times shown end at the last activity.
PvpSummary build_pvp_summary(const FightContext& c, std::uint64_t now)
{
    PvpSummary s;
    const std::uint64_t start = c.pvp_start.value_or(0);
    s.probiha = c.pvp_current(now);
    s.zacatek_ms = start;
    // The maximum gives a floor of one second and keeps the unsigned subtraction from wrapping. A
    // start of 10,000 with the last activity at 10,400 gives 11,000 - 10,000, so 1.0 s.
    s.trvani_s = static_cast<double>(std::max(c.last_pvp_activity, add_sat(start, std::uint64_t{1000})) - start) / 1000.0;
    // A pass of its own, because side_row needs the finished total for the shares.
    for (const auto& [name, t] : c.pvp_side_rows)
        s.celkem = add_sat(s.celkem, t.damage);

    const auto user = own_registered_name(c);
    for (const auto& [name, t] : c.pvp_side_rows)
        s.strana.push_back(side_row(c, name, t, user, s.celkem));
    // Sorting by name first and then stably by damage leaves equal damage in name order, so rows
    // do not swap places between calls.
    std::sort(s.strana.begin(), s.strana.end(), [](const RadekPvp& a, const RadekPvp& b) { return a.nazev < b.nazev; });
    std::stable_sort(s.strana.begin(), s.strana.end(),
                     [](const RadekPvp& a, const RadekPvp& b) { return a.poskozeni > b.poskozeni; });

    for (const auto& [name, e] : c.pvp_enemy_rows)
        s.nepratele.push_back(enemy_row(c, name, e));
    std::sort(s.nepratele.begin(), s.nepratele.end(),
              [](const NepritelPvp& a, const NepritelPvp& b) { return a.nazev < b.nazev; });
    // An enemy ranks by the larger of damage dealt and taken: 0 dealt and 9,000 taken comes before
    // 5,000 dealt and 2,000 taken.
    std::stable_sort(s.nepratele.begin(), s.nepratele.end(), [](const NepritelPvp& a, const NepritelPvp& b) {
        return std::max(a.poskozeni, a.prijal) > std::max(b.poskozeni, b.prijal);
    });

    // What the side received is the sum of what the enemies dealt.
    for (const auto& e : s.nepratele)
        s.prijato = add_sat(s.prijato, e.poskozeni);
    for (const auto& r : s.strana) {
        // Adds personal rates, each over its own active time, so the sum can exceed total damage
        // over duration. Two players who each deal 10,000 in a separate one-second burst of a
        // ten-second episode give 20,000, not 2,000.
        s.tym_dps += r.dps;
        s.tym_leceni = add_sat(s.tym_leceni, r.leceni);
        s.tym_pohlceno = add_sat(s.tym_pohlceno, r.pohlceno);
        s.tym_stity = add_sat(s.tym_stity, r.stity);
        s.tym_dt = add_sat(s.tym_dt, r.dt);
    }
    s.zabiti = c.kills;
    s.smrti = c.death_recaps;
    return s;
}

// Closes a running episode: summary first, then the optional record, then the reset that clears
// the rows both were built from. Without an active episode it does nothing, so a repeated call
// adds no second record.
void end_pvp_episode(FightContext& c)
{
    if (!c.pvp_active())
        return;
    // Using the last activity as the current time makes the result independent of how late the end
    // was noticed.
    PvpSummary s = build_pvp_summary(c, c.last_pvp_activity);
    const bool any_damage =
        std::any_of(c.pvp_side_rows.begin(), c.pvp_side_rows.end(), [](const auto& r) { return r.second.damage != 0; }) ||
        std::any_of(c.pvp_enemy_rows.begin(), c.pvp_enemy_rows.end(),
                    [](const auto& r) { return r.second.damage_dealt != 0; });
    const double lasted_s = static_cast<double>(elapsed_ms(c.last_pvp_activity, *c.pvp_start)) / 1000.0;
    // Damage by either side is required in any case. An episode of 2.5 s is recorded if it has a
    // kill and dropped if it has none.
    if (any_damage && (lasted_s >= k_min_recorded_s || !c.kills.empty())) {
        Zaznam z;
        z.cas_ms = s.zacatek_ms;
        z.boss = "PvP";
        z.sablona = 0;
        z.mapa = c.zone;
        z.trvani_s = s.trvani_s;
        z.zabit = !c.kills.empty();
        z.celkem = s.celkem;
        z.max_hp = 0;
        z.druh = "pvp";
        for (const auto& row : s.strana)
            z.hraci.push_back(record_row(row));
        PvpDetail detail;
        detail.prijato = s.prijato;
        // The list is already ranked, so the cut keeps the 30 highest enemies.
        detail.nepratele.assign(s.nepratele.begin(),
                                s.nepratele.begin() + static_cast<std::ptrdiff_t>(std::min(k_record_enemies, s.nepratele.size())));
        // Copied, not moved, because the summary itself is still handed over below.
        detail.zabiti = s.zabiti;
        detail.smrti = s.smrti;
        z.pvp = std::move(detail);
        c.finished_records.push_back(std::move(z));
    }
    // The summary was built as of the last activity and may say the episode is running. It is kept
    // even when no record was made.
    s.probiha = false;
    c.last_pvp_summary = std::move(s);
    reset_pvp_state(c);
}

// Clears the running episode's state but leaves the finished records and the last summary in
// place.
void reset_pvp_state(FightContext& c)
{
    c.pvp_start.reset();
    c.last_pvp_activity = 0;
    c.last_attackers.clear();
    c.kills.clear();
    c.death_recaps.clear();
    c.pvp_side_rows.clear();
    c.pvp_enemy_rows.clear();
}

} // namespace zv
