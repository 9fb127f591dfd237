// One damage, heal or effect amount booked into the live fight.
#include "boj/souboj/player_class.hpp"
#include "boj/souboj/saturating.hpp"
#include "boj/souboj/tallies.hpp"
#include "boj/zpravy/fight_context.hpp"
#include "boj/zpravy/fight_rules.hpp"
#include "boj/zpravy/normalizace.hpp"

#include <algorithm>
#include <cmath>

namespace zv {
namespace {

// Damage and healing with this skill id count in a row's totals but get no per-skill entry.
constexpr std::uint32_t k_unnamed_skill = 11'340'028;
constexpr std::uint64_t k_self_heal_echo_ms = 2000;
// How long the current target must go without a hit before one that does not outrank it may take
// over.
constexpr std::uint64_t k_target_switch_ms = 30'000;

// Eligible is 1 for hits that count towards a critical rate and 0 otherwise, so critical_hits
// should be set against crit_eligible_hits rather than hits.
void add_to_skill(SkillTally& s, std::uint64_t amount, std::uint8_t critical, std::uint32_t eligible)
{
    s.amount = add_sat(s.amount, amount);
    s.hits = add_sat(s.hits, 1u);
    s.critical_hits = add_sat(s.critical_hits, static_cast<std::uint32_t>(critical));
    s.crit_eligible_hits = add_sat(s.crit_eligible_hits, eligible);
}

// Finds or creates a row. At the cap a new name gets nullptr while names already present are still
// found, so running rows keep growing and callers must test the result.
template <typename Row>
Row* row_within_cap(std::unordered_map<std::string, Row>& rows, const std::string& name, std::size_t cap)
{
    auto it = rows.find(name);
    if (it != rows.end())
        return &it->second;
    if (rows.size() >= cap)
        return nullptr;
    return &rows.emplace(name, Row{}).first->second;
}

// One of the four registries is enough. apply_hit uses this to keep hits on players and summons
// out of the fight's damage.
bool known_player_entity(const FightContext& c, std::uint64_t entity)
{
    return c.entity_names.contains(entity) || c.summon_owners.contains(entity) || c.named_entities.contains(entity) ||
           c.character_entities.contains(entity);
}

// Credits the absorbed amount to the entity that was hit, not to the attacker, and files it under
// the attacker's skill. Needs an open fight and a target with a display name.
void book_absorbed(FightContext& c, const HitEvent& hit)
{
    if (hit.absorbed == 0 || !c.fight_open() || hit.source == hit.target)
        return;
    const auto name = entity_display_name(c, hit.target);
    if (!name)
        return;
    auto& row = c.tallies[*name];
    row.absorbed = add_sat(row.absorbed, hit.absorbed);
    add_to_skill(row.per_skill_absorbed[normalize_skill_id(hit.skill)], hit.absorbed, hit.critical, 1);
}

// Logs hits on the own entity whose attacker, after a summon is traced to its owner, has no
// display name. The logged amount is net of absorption: 500 with 120 absorbed leaves 380, and a
// pending absorb of 80 from the same attacker at the same time lowers it to 300.
void book_hit_on_me(FightContext& c, const HitEvent& hit, std::uint64_t now)
{
    if (!c.own_entity || hit.target != *c.own_entity || hit.source == hit.target || (hit.effect == 1 && hit.heal == 1))
        return;
    const std::uint64_t attacker = owner_of_entity(c, hit.source);
    if (attacker == *c.own_entity || entity_display_name(c, attacker))
        return;
    commit_pending_hits(c, now, false);
    std::uint64_t net = hit.amount > hit.absorbed ? hit.amount - hit.absorbed : 0;
    // Requiring p.absorbed <= net keeps the unsigned subtraction below from wrapping.
    auto pending = std::find_if(c.pending_absorbs.begin(), c.pending_absorbs.end(), [&](const PendingAbsorb& p) {
        return p.time == now && p.attacker == attacker && p.absorbed <= net;
    });
    if (pending != c.pending_absorbs.end()) {
        // Copied before the erase, which invalidates the iterator.
        const std::uint64_t removed = pending->absorbed;
        c.pending_absorbs.erase(pending);
        // A fully absorbed hit has net 0 and so can match only a pending absorb of 0. That entry
        // is used up and nothing is logged.
        if (hit.amount <= hit.absorbed && removed == 0)
            return;
        net -= removed;
        push_recent_hit(c, RecentHit{now, attacker, net, hit.skill, removed});
        return;
    }
    if (hit.absorbed < hit.amount)
        push_recent_hit(c, RecentHit{now, attacker, net, hit.skill, 0});
}

// One protective skill's part in a hit; p is the fraction it takes off, 0.2 for 20 percent.
struct Share {
    std::uint64_t caster = 0;
    std::uint32_t skill = 0;
    double p = 0;
};

// Estimates what protective buffs kept off the target and credits their casters. The booked amount
// is what got through, so the full hit is amount / product, where product multiplies the (1 - p)
// of all counted skills. The open fight and the current PvP episode are booked independently, so
// one hit can count in both.
void book_damage_prevented(FightContext& c, const HitEvent& hit, std::uint64_t now)
{
    if (hit.heal != 0 || hit.amount == 0 || hit.source == hit.target || c.protective_buffs.empty())
        return;
    const bool fight_on = c.fight_open();
    const bool pvp_on = c.pvp_current(now);
    if (!fight_on && !pvp_on)
        return;
    if (same_side(c, hit.source, hit.target) == 1)
        return;
    const auto attacker = entity_name_or_you(c, owner_of_entity(c, hit.source));
    // Picks the percentage used below: pvp_percent when the attacker has a name and is not ours,
    // pve_percent otherwise, also for attackers without a name.
    const bool enemy_player_hit = attacker && !attacker->ours;

    // Examined by instance, so which caster's buff counts does not hang on
    // the hash order.
    std::vector<std::pair<std::uint64_t, const ProtectiveBuff*>> active;
    // The collected pointers lead into protective_buffs, so the map must not change before the
    // shares are built.
    for (const auto& [key, buff] : c.protective_buffs)
        if (key.target == hit.target && buff.end_time > now)
            active.emplace_back(key.instance, &buff);
    std::sort(active.begin(), active.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Share> shares;
    for (const auto& [instance, buff] : active) {
        const auto skill = c.catalogs->protective_skill(buff->buff_id);
        if (!skill)
            continue;
        // A skill counts once per hit even when several casters have it active; the lowest
        // instance wins because of the sort above.
        if (std::any_of(shares.begin(), shares.end(), [&](const Share& s) { return s.skill == skill->skill_id; }))
            continue;
        const double percent = enemy_player_hit ? skill->pvp_percent : skill->pve_percent;
        shares.push_back(Share{buff->caster, skill->skill_id, percent / 100.0});
    }
    if (shares.empty())
        return;
    std::stable_sort(shares.begin(), shares.end(), [](const Share& a, const Share& b) {
        return a.skill != b.skill ? a.skill < b.skill : a.caster < b.caster;
    });
    double product = 1.0;
    for (const auto& s : shares)
        product *= 1.0 - s.p;
    // A skill preventing 100 percent makes the product 0, and the full hit can no longer be worked
    // out from what got through. The negated test also stops a NaN.
    if (!(product > 0))
        return;
    const std::uint64_t target_owner = owner_of_entity(c, hit.target);
    for (const auto& s : shares) {
        const double amount = static_cast<double>(hit.amount);
        // Splits the prevented total by logarithms, so the shares add up to it whatever the order
        // of the skills. With p = 0.2 and 0.1 the product is 0.72; an amount of 720 means a full
        // hit of 1000, and the 280 prevented split into about 190 and 90.
        const std::uint64_t credit =
            clamp_to_u64((1.0 / product - 1.0) * amount * std::log(1.0 - s.p) / std::log(product));
        if (credit == 0)
            continue;
        const std::uint64_t caster_owner = owner_of_entity(c, s.caster);
        // Owners are compared, so a buff cast by the target's own summon counts as prevented for
        // itself.
        const bool for_self = caster_owner == target_owner;
        if (fight_on) {
            if (const auto name = entity_display_name(c, caster_owner)) {
                auto& row = c.tallies[*name];
                auto& sum = for_self ? row.prevented_self : row.prevented_others;
                sum = add_sat(sum, credit);
                auto& skill = row.per_skill_prevented[s.skill];
                skill.amount = add_sat(skill.amount, credit);
                skill.hits = add_sat(skill.hits, 1u);
            }
        }
        if (pvp_on && enemy_player_hit && c.pvp_current(now)) {
            const auto ours = entity_name_or_you(c, caster_owner);
            if (ours && ours->ours) {
                if (auto* row = row_within_cap(c.pvp_side_rows, ours->name, fight_limits::pvp_side_rows)) {
                    auto& sum = for_self ? row->prevented_self : row->prevented_others;
                    sum = add_sat(sum, credit);
                }
            }
        }
    }
}

// Books healing on the receiver's row and names its source. With effect 1 the heal flag decides,
// and an unknown healer is still booked, as "?" if need be. Otherwise is_class_skill decides,
// whatever the heal flag says, and an unknown healer is accepted only when source and target are
// the same entity.
void book_healing_received(FightContext& c, const HitEvent& hit)
{
    if (!c.fight_open())
        return;
    const auto receiver = entity_display_name(c, hit.target);
    if (!receiver)
        return;
    const std::uint64_t source_owner = owner_of_entity(c, hit.source);
    std::optional<std::string> healer;
    if (hit.effect == 1) {
        if (hit.heal != 1)
            return;
        healer = entity_display_name(c, source_owner);
        if (!healer) {
            auto it = c.entity_names.find(source_owner);
            healer = it != c.entity_names.end() ? it->second : std::string("?");
        }
    } else {
        if (!is_class_skill(hit.skill))
            return;
        healer = entity_display_name(c, source_owner);
        if (!healer)
            healer = same_server_player_name(c, source_owner);
        if (!healer) {
            if (hit.source != hit.target)
                return;
            healer = receiver;
        }
    }
    auto& row = c.tallies[*receiver];
    row.healing_received = add_sat(row.healing_received, hit.amount);
    // Once the source map is full, a new healer gets no entry though the total above has grown, so
    // the sources may add up to less than healing_received.
    auto it = row.heal_sources.find(*healer);
    if (it != row.heal_sources.end())
        it->second = add_sat(it->second, hit.amount);
    else if (row.heal_sources.size() < fight_limits::heal_sources)
        row.heal_sources.emplace(*healer, hit.amount);
}

// Sets the start only if none is set, but moves the last activity with each call. book_pvp calls
// it for damage between the sides, not for healing, so heals alone do not keep an episode current.
void activate_pvp(FightContext& c, std::uint64_t now)
{
    if (!c.pvp_start)
        c.pvp_start = now;
    c.last_pvp_activity = now;
}

// Sorts a hit by the sides of both owners: ours on ours is healing, ours on enemy and enemy on
// ours are damage, enemy on enemy is not booked. A target without a name ends it at once.
void book_pvp(FightContext& c, const HitEvent& hit, std::uint64_t now)
{
    const std::uint64_t target_owner = owner_of_entity(c, hit.target);
    const std::uint64_t source_owner = owner_of_entity(c, hit.source);
    const auto nt = entity_name_or_you(c, target_owner);
    if (!nt)
        return;
    const auto ns = entity_name_or_you(c, source_owner);
    const bool healing_effect = hit.effect == 1 && hit.heal == 1;
    const std::uint32_t direct = hit.effect == 0 ? 1u : 0u;

    // A source without a name gets no row. If it is a same-server player hitting an enemy already
    // listed in the current episode, it is still remembered as the last attacker. The last field
    // of PvpLastHit is 0 for our side, 1 for such a player and 2 for an enemy.
    if (!ns) {
        if (nt->ours || healing_effect)
            return;
        const auto same_server = same_server_player_name(c, source_owner);
        if (same_server && c.pvp_current(now) && c.pvp_enemy_rows.contains(nt->name))
            c.last_attackers[target_owner] = PvpLastHit{*same_server, now, 1};
        return;
    }
    // Must run before activate_pvp, which refreshes the last activity and would hide the gap,
    // letting the hit extend a stale episode.
    if (c.pvp_active() && elapsed_ms(now, c.last_pvp_activity) > fight_limits::pvp_current_ms)
        end_pvp_episode(c);

    if (ns->ours && nt->ours) {
        if (!((hit.effect == 0 && is_class_skill(hit.skill)) || healing_effect) || !c.pvp_current(now))
            return;
        if (auto* row = row_within_cap(c.pvp_side_rows, ns->name, fight_limits::pvp_side_rows)) {
            row->healing = add_sat(row->healing, hit.amount);
            if (!row->first_heal_time)
                row->first_heal_time = now;
            row->last_heal_time = std::max(row->last_heal_time, now);
        }
        return;
    }
    if (healing_effect)
        return;
    if (ns->ours) {
        activate_pvp(c, now);
        if (auto* row = row_within_cap(c.pvp_side_rows, ns->name, fight_limits::pvp_side_rows)) {
            row->damage = add_sat(row->damage, hit.amount);
            row->hits = add_sat(row->hits, 1u);
            row->critical_hits = add_sat(row->critical_hits, static_cast<std::uint32_t>(hit.critical));
            row->crit_eligible_hits = add_sat(row->crit_eligible_hits, direct);
            if (!row->first_damage_time)
                row->first_damage_time = now;
            row->last_damage_time = std::max(row->last_damage_time, now);
            if (hit.skill != k_unnamed_skill)
                add_to_skill(row->per_skill_damage[normalize_skill_id(hit.skill)], hit.amount, hit.critical, direct);
        }
        if (auto* enemy = row_within_cap(c.pvp_enemy_rows, nt->name, fight_limits::pvp_enemy_rows))
            enemy->damage_taken = add_sat(enemy->damage_taken, hit.amount);
        c.last_attackers[target_owner] = PvpLastHit{ns->name, now, 0};
        return;
    }
    if (nt->ours) {
        activate_pvp(c, now);
        if (auto* enemy = row_within_cap(c.pvp_enemy_rows, ns->name, fight_limits::pvp_enemy_rows)) {
            enemy->damage_dealt = add_sat(enemy->damage_dealt, hit.amount);
            enemy->hits = add_sat(enemy->hits, 1u);
            if (hit.effect == 0 && is_player_class_skill(hit.skill)) {
                auto& weight = enemy->class_skill_weights[normalize_skill_id(hit.skill)];
                // A hit of 0 still weighs 1, so a skill that did no damage leaves a trace in the
                // weights.
                weight = add_sat(weight, std::max<std::uint64_t>(hit.amount, 1));
            }
        }
        if (hit.absorbed > 0) {
            if (auto* row = row_within_cap(c.pvp_side_rows, nt->name, fight_limits::pvp_side_rows))
                row->absorbed = add_sat(row->absorbed, hit.absorbed);
        }
        c.last_attackers[target_owner] = PvpLastHit{ns->name, now, 2};
    }
}

// Remembers the source as a character once it uses a player class skill with an eight-digit id on
// someone else. The set feeds known_player_entity and attacker_name, and stops growing at its cap.
void note_class_skill_user(FightContext& c, const HitEvent& hit)
{
    if (hit.effect != 0 || hit.skill < 10'000'000 || hit.skill > 99'999'999 || hit.source == hit.target ||
        !is_player_class_skill(hit.skill) || c.character_entities.size() >= fight_limits::class_skill_users)
        return;
    c.character_entities.insert(hit.source);
}

// Gives the name under which the hit is booked, or nothing when the source is not one to be
// tallied. A summon's hits go to its owner.
std::optional<std::string> attacker_name(FightContext& c, const HitEvent& hit)
{
    const std::uint64_t owner = owner_of_entity(c, hit.source);
    if (auto name = entity_display_name(c, owner))
        return name;
    if (auto it = c.named_entities.find(owner); it != c.named_entities.end()) {
        // A name from named_entities is accepted only if it is the own registered name or a party
        // member's.
        if (own_registered_name(c) == it->second || is_party_name(c, it->second))
            return it->second;
    }
    // A nameless character hitting the current target directly, not through a summon, is put in
    // other_attackers, but its hit still goes unbooked.
    if (!c.entity_names.contains(owner) && c.character_entities.contains(owner) && owner == hit.source &&
        hit.heal == 0 && c.fight_state == fight_state::open && c.target == hit.target &&
        c.other_attackers.size() < fight_limits::other_attackers)
        c.other_attackers.insert(hit.source);
    return std::nullopt;
}

// Healing goes only into a fight already open; unlike book_damage, this neither starts a fight nor
// refreshes its last activity.
void book_heal_done(FightContext& c, const HitEvent& hit, const std::string& name, std::uint64_t now)
{
    if (!c.fight_open())
        return;
    auto& row = c.tallies[name];
    row.healing = add_sat(row.healing, hit.amount);
    if (!row.first_heal_time)
        row.first_heal_time = now;
    // The maximum keeps the last time from moving back should a hit carry an earlier time.
    row.last_heal_time = std::max(row.last_heal_time, now);
    if (hit.skill != k_unnamed_skill)
        add_to_skill(row.per_skill_healing[normalize_skill_id(hit.skill)], hit.amount, hit.critical,
                     hit.effect == 0 ? 1u : 0u);
}

void mark_engaged(FightContext& c, std::uint64_t entity)
{
    if (auto it = c.entities.find(entity); it != c.entities.end())
        it->second.from_hp = 1;
}

// Books damage and moves the fight along: ends an idle one, switches target, resets a closed one,
// then tallies. The order matters, because the row must be taken from the tallies after any reset.
void book_damage(FightContext& c, const HitEvent& hit, const std::string& name, std::uint64_t now)
{
    mark_engaged(c, hit.target);
    // Late damage on a target already killed must not open a new fight, unless the target is known
    // to be alive again.
    if (c.fight_state == fight_state::killed && c.target && *c.target == hit.target && !c.target_alive_again)
        return;
    const auto cls = classify_target(c, hit.target);
    // Without all_fights, a target that classify_target does not recognise leaves only a timestamp
    // and does not touch the fight.
    if (!cls && !c.all_fights) {
        c.last_ordinary_mob_hit = now;
        return;
    }
    // The gap is measured before last_activity is overwritten below; otherwise it would always be
    // zero.
    if (c.fight_start && fight_idle_timeout_ms(c) < elapsed_ms(now, c.last_activity) &&
        c.fight_state == fight_state::open)
        end_fight(c, false);
    bool switched = false;
    if (cls && c.fight_state == fight_state::open && c.target && *c.target != hit.target) {
        // A target that outranks the current one takes over at once, another only after the gap.
        // If the current target was last hit 30,000 ms ago the fight stays, at 30,001 ms it
        // switches. Without a switch the hit still counts in the attacker's row, as off-target
        // damage.
        if (outranks_current_target(c, hit.target, *c.target) ||
            elapsed_ms(now, c.last_hit_on_target) > k_target_switch_ms) {
            end_fight(c, false);
            switched = true;
        }
    }
    if (c.fight_state != fight_state::open)
        reset_fight_state(c);
    if (cls && (!c.target || switched))
        c.target = hit.target;
    if (!c.fight_start)
        c.fight_start = now;
    c.last_activity = now;

    const bool on_target = c.target && *c.target == hit.target;
    std::uint64_t effective = hit.amount;
    if (on_target) {
        c.last_hit_on_target = now;
        if (auto it = c.entities.find(hit.target); it != c.entities.end() && it->second.hp) {
            // Overkill is kept out of effective damage: with 300 hp left, a hit of 500 adds 500 to
            // damage but 300 to effective_damage, and leaves 0 hp. Without a known hp, or off
            // target, both get the full amount.
            effective = std::min(hit.amount, *it->second.hp);
            it->second.hp = *it->second.hp - effective;
        }
        if (c.hit_log.size() < fight_limits::hit_log)
            c.hit_log.push_back(LoggedHit{name, normalize_skill_id(hit.skill), hit.amount});
    }

    const std::uint32_t direct = hit.effect == 0 ? 1u : 0u;
    auto& row = c.tallies[name];
    row.damage = add_sat(row.damage, hit.amount);
    row.effective_damage = add_sat(row.effective_damage, effective);
    row.hits = add_sat(row.hits, 1u);
    row.critical_hits = add_sat(row.critical_hits, static_cast<std::uint32_t>(hit.critical));
    row.crit_eligible_hits = add_sat(row.crit_eligible_hits, direct);
    if (!row.first_damage_time)
        row.first_damage_time = now;
    row.last_damage_time = std::max(row.last_damage_time, now);
    if (hit.skill != k_unnamed_skill)
        add_to_skill(row.per_skill_damage[normalize_skill_id(hit.skill)], hit.amount, hit.critical, direct);

    // Off-target damage is in the tallies but stays out of the ring. When the fight has no target,
    // as all_fights allows, the damage goes in whatever it hit.
    if (c.target && !on_target)
        return;
    c.damage_ring.push_back(DamageSample{now, hit.amount});
    // Samples are appended in arrival order, so trimming from the front leaves a sliding window
    // ending at this hit.
    while (!c.damage_ring.empty() && elapsed_ms(now, c.damage_ring.front().time) > fight_limits::damage_ring_ms)
        c.damage_ring.pop_front();
}

} // namespace

// Returns the entity's name if its server word equals our own after division by 1000: 2003 and
// 2017 match, 2003 and 3003 do not. With the own server unknown, nobody matches.
std::optional<std::string> same_server_player_name(const FightContext& context, std::uint64_t entity)
{
    if (!context.own_server_known)
        return std::nullopt;
    auto name = context.entity_names.find(entity);
    if (name == context.entity_names.end())
        return std::nullopt;
    auto word = context.server_words.find(name->second);
    if (word == context.server_words.end() || word->second / 1000 != context.own_server_word / 1000)
        return std::nullopt;
    return name->second;
}

// Runs one hit through the independent bookings, each with its own filters, then books it for the
// attacker if that has a name. Without a name the earlier bookings still stand.
void apply_hit(FightContext& context, const HitEvent& hit, std::uint64_t now)
{
    if (hit.heal == 1 && hit.source == hit.target) {
        auto seen = context.appearance_times.find(hit.source);
        if (seen != context.appearance_times.end() && elapsed_ms(now, seen->second) < k_self_heal_echo_ms)
            return;
    }
    book_absorbed(context, hit);
    book_hit_on_me(context, hit, now);
    book_damage_prevented(context, hit, now);
    book_healing_received(context, hit);
    book_pvp(context, hit, now);
    // Must precede attacker_name, so that a character's first class-skill hit already counts
    // there.
    note_class_skill_user(context, hit);

    const auto name = attacker_name(context, hit);
    if (!name)
        return;
    const bool me_hit = context.own_entity && hit.target == *context.own_entity;
    // The target must be someone else, not the own entity and not a known player or summon; what
    // remains is treated as a fight target.
    const bool pve_candidate = hit.source != hit.target && !me_hit && !known_player_entity(context, hit.target);
    const bool heal_like = (hit.effect == 0 && is_class_skill(hit.skill)) || (hit.effect == 1 && hit.heal == 1);
    if (pve_candidate) {
        // On a fight target a class skill with effect 0 is damage; on a player or oneself the same
        // skill is healing, as heal_like decides below.
        if (hit.effect == 1 && hit.heal == 1)
            book_heal_done(context, hit, *name, now);
        else
            book_damage(context, hit, *name, now);
        return;
    }
    // Damage on a player or oneself is not added to the fight here; its target is only marked as
    // engaged.
    if (heal_like)
        book_heal_done(context, hit, *name, now);
    else
        mark_engaged(context, hit.target);
}

} // namespace zv
