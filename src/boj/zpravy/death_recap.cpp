/*
 * Builds the recap of the user's character's death from its recent hits. The hits within the time
 * window are taken out of the context, the killing blow is chosen, and the damage is summed per
 * attacker and sorted into rows. The result becomes the last death and, during a PvP episode, also
 * joins the list of recaps.
 */
#include "boj/zpravy/death_recap.hpp"

#include "boj/zpravy/fight_rules.hpp"
#include "boj/zpravy/normalizace.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace zv {
namespace {

// A killing blow with this skill leaves the recap's skill fields unset.
constexpr std::uint32_t k_unnamed_skill = 11'340'028;

std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

} // namespace

UtocnikSmrti next_death_attacker_row(const FightContext& context, const AttackerTotals& totals, std::uint64_t killer)
{
    UtocnikSmrti row;
    const EntityRecord* record = nullptr;
    // A record without a template cannot name the attacker, so it is treated as absent.
    if (auto it = context.entities.find(totals.attacker); it != context.entities.end() && it->second.template_id != 0)
        record = &it->second;
    // A known entity name wins over the catalog's boss name. With neither, the name keeps its
    // default.
    if (auto it = context.entity_names.find(totals.attacker); it != context.entity_names.end())
        row.nazev = it->second;
    else if (record)
        row.nazev = context.catalogs->boss_name_for_template(record->template_id, record->group);
    if (record)
        row.sablona = record->template_id;
    row.poskozeni = totals.damage;
    row.zasahu = totals.hits;
    row.posledni = totals.attacker == killer;
    row.pohlceno_stitem = totals.absorbed;
    return row;
}

void build_death_recap(FightContext& context, std::uint64_t now)
{
    commit_pending_hits(context, now, true);
    std::deque<RecentHit> ring;
    // The swap empties the context's hits even when the recap ends early, so the next death starts
    // from none.
    ring.swap(context.recent_hits);
    std::vector<RecentHit> window;
    for (const auto& hit : ring) {
        // The limit is inclusive: a hit 10,000 ms old counts, one of 10,001 ms does not.
        if (elapsed_ms(now, hit.time) <= k_death_recap_window_ms)
            window.push_back(hit);
    }
    if (window.empty())
        return;

    // The killing blow: the newest entry that did damage, else the newest entry.
    const RecentHit* blow = nullptr;
    const RecentHit* newest = nullptr;
    for (const auto& hit : window) {
        if (!newest || hit.time >= newest->time)
            newest = &hit;
        // With equal times the later entry wins. Fully absorbed hits are passed over here and
        // serve only through the fallback below.
        if (hit.amount != 0 && (!blow || hit.time >= blow->time))
            blow = &hit;
    }
    if (!blow)
        blow = newest;
    const std::uint64_t killer = blow->attacker;
    const std::uint32_t killing_skill = blow->skill;

    std::vector<AttackerTotals> totals;
    std::unordered_map<std::uint64_t, std::size_t> index;
    for (const auto& hit : window) {
        // Maps each attacker to its slot in totals. The size before the push is the new slot, so
        // attackers keep the order of their first hit.
        auto [it, inserted] = index.emplace(hit.attacker, totals.size());
        if (inserted)
            totals.push_back(AttackerTotals{hit.attacker, 0, 0, 0});
        auto& t = totals[it->second];
        t.damage = add_saturating(t.damage, hit.amount);
        if (hit.amount != 0 || hit.absorbed != 0)
            ++t.hits;
        t.absorbed = add_saturating(t.absorbed, hit.absorbed);
    }

    PosledniSmrt recap;
    recap.cas_ms = now;
    for (const auto& t : totals)
        recap.utocnici.push_back(next_death_attacker_row(context, t, killer));
    // The stable sort keeps that order for rows equal in damage and absorption.
    std::stable_sort(recap.utocnici.begin(), recap.utocnici.end(), [](const UtocnikSmrti& a, const UtocnikSmrti& b) {
        if (a.poskozeni != b.poskozeni)
            return a.poskozeni > b.poskozeni;
        return a.pohlceno_stitem > b.pohlceno_stitem;
    });
    // Summed before the list is cut to ten, so the totals include attackers that get no row.
    for (const auto& row : recap.utocnici) {
        recap.celkem = add_saturating(recap.celkem, row.poskozeni);
        recap.pohlceno_stitem = add_saturating(recap.pohlceno_stitem, row.pohlceno_stitem);
    }
    if (recap.utocnici.size() > 10)
        recap.utocnici.resize(10);
    if (killing_skill != k_unnamed_skill) {
        recap.posledni_skill = normalize_skill_id(killing_skill);
        recap.posledni_skill_nazev = context.catalogs->skill_name(*recap.posledni_skill);
    }

    if (context.pvp_current(now) &&
        context.death_recaps.size() < fight_limits::death_recaps)
        context.death_recaps.push_back(recap);
    context.last_death = std::move(recap);
}

} // namespace zv
