// The live fight's evaluation: team sums, player rows, the target's status.
#include "boj/souboj/player_class.hpp"
#include "boj/souboj/saturating.hpp"
#include "boj/souboj/skill_rows.hpp"
#include "boj/souboj/tallies.hpp"
#include "boj/zpravy/fight_context.hpp"
#include "boj/zpravy/fight_rules.hpp"

#include <algorithm>

namespace zv {
namespace {

constexpr std::size_t k_name_lists_kept = 10;
constexpr std::size_t k_top_skills = 5;
constexpr std::uint64_t k_hp_window_ms = 20'000;
constexpr std::uint64_t k_ordinary_hint_ms = 8000;

// Sums over the whole team that serve as denominators for the players' shares. They must be
// complete before the first row is built.
struct Team {
    std::optional<std::string> user;
    std::uint64_t celkem = 0;
    std::uint64_t leceni = 0;
    std::uint64_t stity = 0;
};

// Without a registered own name only party names count, so the user's own tally is then included
// only if the party list has it.
bool in_team(const FightContext& c, const std::optional<std::string>& user, const std::string& name)
{
    return (user && *user == name) || is_party_name(c, name);
}

// Decides whether a player gets a row. Hits alone do not count: a tally with hits but zero amounts
// everywhere stays hidden.
bool has_activity(const PlayerTally& t)
{
    return t.damage != 0 || t.healing != 0 || t.absorbed != 0 || t.healing_received != 0 ||
           add_sat(t.shields_self, t.shields_others) != 0 || t.shields_received != 0 ||
           add_sat(t.prevented_self, t.prevented_others) != 0;
}

std::vector<std::pair<std::uint32_t, std::uint64_t>> skill_amounts(
    const std::unordered_map<std::uint32_t, SkillTally>& skills)
{
    std::vector<std::pair<std::uint32_t, std::uint64_t>> entries;
    entries.reserve(skills.size());
    for (const auto& [id, s] : skills)
        entries.emplace_back(id, s.amount);
    return entries;
}

// Turns one tally into a row. Order matters inside: the class must be known before the skill rows
// that take it, and the sums of shields and prevented damage before the rates and shares based on
// them.
PlayerRow player_row(const FightContext& c, const std::string& name, const PlayerTally& t, const Team& team,
                     std::uint64_t boss_max_hp)
{
    PlayerRow r;
    r.nazev = name;
    r.ja = team.user && *team.user == name;
    // The user's server comes from its own field and never from the name table; while it is
    // unknown the row's server_id stays empty.
    if (r.ja) {
        if (c.own_server_known)
            r.server_id = c.own_server_word;
    } else if (auto w = c.server_words.find(name); w != c.server_words.end()) {
        r.server_id = w->second;
    }
    r.trida = detect_player_class(skill_amounts(t.per_skill_damage), name, c, ClassTieRule::FirstReached);
    r.poskozeni = t.damage;
    r.aktivni_s = span_seconds(t.first_damage_time, t.last_damage_time);
    r.dps = ratio_or_zero(static_cast<double>(r.poskozeni), r.aktivni_s);
    r.podil = quotient(r.poskozeni, team.celkem);
    r.leceni = t.healing;
    // Without healing the rate is 0 straight away, so heal times that were never set are not
    // consulted. Shields below follow the same pattern.
    r.hps = r.leceni == 0 ? 0 : ratio_or_zero(static_cast<double>(r.leceni), span_seconds(t.first_heal_time, t.last_heal_time));
    r.podil_leceni = quotient(r.leceni, team.leceni);
    r.pohlceno = t.absorbed;
    r.prijate_leceni = t.healing_received;
    r.stity_sobe = t.shields_self;
    r.stity_ostatnim = t.shields_others;
    r.stity_kapacita = t.shield_capacity;
    r.prijato_stitem = t.shields_received;
    r.dt_sobe = t.prevented_self;
    r.dt_ostatnim = t.prevented_others;
    r.zasahu = t.hits;
    r.stity = add_sat(r.stity_sobe, r.stity_ostatnim);
    r.sps = r.stity == 0 ? 0
                         : ratio_or_zero(static_cast<double>(r.stity), span_seconds(t.first_shield_time, t.last_shield_time));
    r.podil_stitu = quotient(r.stity, team.stity);
    if (r.stity_kapacita != 0)
        r.stity_vyuziti = quotient(r.stity, r.stity_kapacita);
    r.dt = add_sat(r.dt_sobe, r.dt_ostatnim);
    r.krit_pct = quotient(t.critical_hits, t.crit_eligible_hits);
    // Uses the effective damage, not the total shown in the row, and caps the share at 1.0. With
    // 500,000 effective damage on a boss of 2,000,000 HP the share is 0.25.
    if (boss_max_hp != 0) // 0: no boss shares in this fight
        r.pct_boss = std::min(quotient(t.effective_damage, boss_max_hp), 1.0);

    const CatalogLookups& cat = *c.catalogs;
    r.skilly_detail = build_skill_rows(t.per_skill_damage, r.poskozeni, r.trida, cat);
    r.skilly_leceni = build_skill_rows(t.per_skill_healing, r.leceni, r.trida, cat);
    // Shield tallies have a type of their own, so they are converted to SkillTally, with the last
    // two fields zero, to go through the same row builder.
    std::unordered_map<std::uint32_t, SkillTally> shields;
    for (const auto& [id, s] : t.per_skill_shields)
        shields[id] = SkillTally{s.amount, s.uses, 0, 0};
    r.skilly_stity = build_skill_rows(shields, r.stity, r.trida, cat);
    r.skilly_dt = build_skill_rows(t.per_skill_prevented, r.dt, r.trida, cat);
    r.skilly_pohlceno = build_skill_rows(t.per_skill_absorbed, r.pohlceno, std::nullopt, cat);
    // Takes the leading rows as they come, so the short list depends on the order build_skill_rows
    // returns.
    for (std::size_t i = 0; i < std::min(k_top_skills, r.skilly_detail.size()); ++i)
        r.skilly.emplace_back(r.skilly_detail[i].id, r.skilly_detail[i].poskozeni);
    r.zdroje_leceni = ranked_by_amount<ZdrojLeceni>(t.heal_sources, k_name_lists_kept);
    r.prijemci_stitu = ranked_by_amount<PrijemceStitu>(t.shield_recipients, k_name_lists_kept);
    return r;
}

// Estimates how fast the target loses health. The measured HP drop is preferred since it includes
// damage by everyone; the recorded hits are the fallback. Example: 900,000 HP in the oldest
// sample, 10 s ago, and 600,000 in the newest give 30,000 per second.
double damage_rate(const FightContext& c, std::uint64_t now)
{
    // Clamped to 0 because the clock is unsigned; early on a plain subtraction would wrap and
    // exclude every sample.
    const std::uint64_t window_start = now > k_hp_window_ms ? now - k_hp_window_ms : 0;
    // The first match is the oldest sample in the window only as long as the ring is kept in time
    // order.
    const auto oldest = std::find_if(c.target_hp_ring.begin(), c.target_hp_ring.end(),
                                     [&](const HpSample& s) { return s.time >= window_start; });
    if (oldest != c.target_hp_ring.end()) {
        const HpSample& newest = c.target_hp_ring.back();
        const double s = static_cast<double>(elapsed_ms(now, oldest->time)) / 1000.0;
        // The drop test also protects the unsigned subtraction: after a heal the newest value may
        // be higher. Requiring 2 s keeps two close samples from giving a wild rate.
        if (oldest->hp > newest.hp && s >= 2.0)
            return static_cast<double>(oldest->hp - newest.hp) / s;
    }
    const std::uint64_t cut = now > fight_limits::damage_ring_ms ? now - fight_limits::damage_ring_ms : 0;
    std::uint64_t sum = 0;
    for (const auto& d : c.damage_ring)
        if (d.time >= cut)
            sum = add_sat(sum, d.amount);
    // The window starts at the cut or the fight's start, whichever is later, so a young fight is
    // not diluted by time before it. At least 1 s is assumed, which also rules out division by
    // zero.
    const double w = static_cast<double>(elapsed_ms(now, std::max(cut, c.fight_start.value_or(0)))) / 1000.0;
    return static_cast<double>(sum) / std::max(w, 1.0);
}

} // namespace

// Works in two passes over the tallies: the first adds up the team, the second builds rows whose
// shares need those sums. The context is only read, so the function can serve both the live status
// and the record made by end_fight.
FightSummary compute_fight_summary(const FightContext& c, std::uint64_t now)
{
    FightSummary s;
    // A fight lasts at least one second, which also keeps the subtraction from going below zero.
    // Start 10,000 with last activity 10,400 gives 1.0 s; last activity 25,000 gives 15.0 s.
    if (c.fight_start)
        s.trvani_s = static_cast<double>(std::max(c.last_activity, add_sat(*c.fight_start, std::uint64_t{1000})) - *c.fight_start) / 1000.0;
    s.probiha = c.fight_open() && elapsed_ms(now, c.last_activity) <= fight_idle_timeout_ms(c);

    Team team;
    team.user = own_registered_name(c);
    s.ja = team.user;
    s.parta = c.party;
    s.mapa = c.zone;
    s.rezim = c.all_fights ? "vse" : "boss";

    for (const auto& [name, t] : c.tallies) {
        if (!in_team(c, team.user, name))
            continue;
        team.celkem = add_sat(team.celkem, t.damage);
        team.leceni = add_sat(team.leceni, t.healing);
        s.tym_pohlceno = add_sat(s.tym_pohlceno, t.absorbed);
        team.stity = add_sat(team.stity, add_sat(t.shields_self, t.shields_others));
        s.tym_dt = add_sat(s.tym_dt, add_sat(t.prevented_self, t.prevented_others));
    }
    s.celkem = team.celkem;
    s.celkem_leceni = team.leceni;
    s.tym_stity = team.stity;

    std::optional<TargetClass> cls;
    if (c.target)
        cls = classify_target(c, *c.target);
    // Dummies and targets without a known maximum get no boss share and no HP percentage; a zero
    // maximum passes this on to player_row.
    const bool boss_shares = cls && cls->label != "figurina" && cls->max_hp != 0;
    const std::uint64_t boss_max_hp = boss_shares ? cls->max_hp : 0;

    for (const auto& [name, t] : c.tallies)
        if (in_team(c, team.user, name) && has_activity(t))
            s.radky.push_back(player_row(c, name, t, team, boss_max_hp));
    // Equal damage in name order, so rows do not swap places from tick to tick.
    std::sort(s.radky.begin(), s.radky.end(), [](const PlayerRow& a, const PlayerRow& b) { return a.nazev < b.nazev; });
    std::stable_sort(s.radky.begin(), s.radky.end(),
                     [](const PlayerRow& a, const PlayerRow& b) { return a.poskozeni > b.poskozeni; });
    // Each rate is measured over that player's own active time, so the sum can exceed the team's
    // damage divided by the fight's duration.
    for (const auto& r : s.radky) {
        s.tym_dps += r.dps;
        s.tym_hps += r.hps;
    }

    // An ordinary mob has no class and so yields no target status at all.
    if (cls) {
        BossStatus b;
        b.nazev = cls->name;
        b.sablona = cls->template_id;
        b.max_hp = cls->max_hp;
        b.zabit = c.fight_state == fight_state::killed;
        // A kill forces 0 HP, whatever the last reading was. Otherwise the value may be empty, and
        // then the percentage and the remaining time stay empty too.
        b.hp = b.zabit ? std::optional<std::uint64_t>(0) : cls->hp;
        b.druh = cls->label;
        if (b.hp && boss_shares)
            b.hp_pct = std::min(quotient(*b.hp, b.max_hp), 1.0);
        // Remaining time is current HP over the rate: 600,000 HP at 30,000 per second gives 20 s.
        // With no positive rate it stays empty.
        if (s.probiha && b.hp && *b.hp != 0 && b.druh != "figurina") {
            const double rate = damage_rate(c, now);
            if (rate > 0)
                b.zbyva_s = static_cast<double>(*b.hp) / rate;
        }
        s.boss = std::move(b);
    }

    // Hints that ordinary mobs are being fought without being counted: only outside the all-fights
    // mode, with no fight running, and up to 8 s after the last such hit.
    s.bezny_boj = !c.all_fights && !s.probiha && c.last_ordinary_mob_hit &&
                  elapsed_ms(now, *c.last_ordinary_mob_hit) <= k_ordinary_hint_ms;
    std::uint32_t unknown_members = 0;
    for (const auto& member : c.party) {
        const bool known = std::any_of(c.entity_names.begin(), c.entity_names.end(),
                                       [&](const auto& item) { return item.second == member; });
        if (!known)
            ++unknown_members;
    }
    // Limited by the number of other attackers seen: three party members without a known entity
    // but one other attacker give 1.
    s.parta_bez_identity =
        std::min<std::uint32_t>(unknown_members, static_cast<std::uint32_t>(c.other_attackers.size()));

    s.posledni_smrt = c.last_death;
    // After an episode ends, its stored summary stays visible until it is cleared or a new episode
    // is active.
    if (c.pvp_active())
        s.pvp = build_pvp_summary(c, now);
    else
        s.pvp = c.last_pvp_summary;
    return s;
}

} // namespace zv
