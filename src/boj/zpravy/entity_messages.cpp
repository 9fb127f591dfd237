// Handlers of the messages that describe entities rather than amounts.
#include "boj/souboj/tallies.hpp"
#include "boj/zpravy/combat_decoder.hpp"
#include "boj/zpravy/death_recap.hpp"
#include "boj/zpravy/fight_rules.hpp"
#include "boj/zpravy/normalizace.hpp"
#include "spolecne/unicode.hpp"

#include <algorithm>
#include <limits>

namespace zv {
namespace {

constexpr std::uint64_t k_u64_max = std::numeric_limits<std::uint64_t>::max();
// Wide enough for the product of two 64-bit values, so a share can be multiplied before it is
// divided. The __extension__ keeps pedantic builds quiet about the type.
__extension__ typedef unsigned __int128 U128;

std::uint64_t mul_saturating(std::uint64_t a, std::uint64_t b)
{
    if (a != 0 && b > k_u64_max / a)
        return k_u64_max;
    return a * b;
}

// For comparisons where a capped product would give a wrong answer; the caller makes no decision
// when it gets no value.
std::optional<std::uint64_t> mul_checked(std::uint64_t a, std::uint64_t b)
{
    if (a != 0 && b > k_u64_max / a)
        return std::nullopt;
    return a * b;
}

std::uint64_t sub_saturating(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

// Room for a new entity record: a full table keeps only the target's.
EntityRecord& entity_record_for_insert(FightContext& context, std::uint64_t entity)
{
    // Updating a known entity never evicts anything. With no target set, a full table is emptied
    // completely.
    if (!context.entities.contains(entity) && context.entities.size() >= fight_limits::entities) {
        std::erase_if(context.entities, [&](const auto& item) { return item.first != context.target; });
    }
    return context.entities[entity];
}

// Credits a PvP death to the last attacker noted for the victim. Without such a note the death is
// not recorded.
void record_pvp_kill(FightContext& context, std::uint64_t victim, const NameAndSide& victim_name, std::uint64_t now)
{
    auto last = context.last_attackers.find(victim);
    if (last == context.last_attackers.end())
        return;
    const PvpLastHit hit = last->second;
    // The note is used up here, even if the tests below reject it, so one hit cannot explain two
    // deaths.
    context.last_attackers.erase(last);
    // The hit must be at most ten seconds old and come from the other side. Side 2 is the enemy,
    // so one of ours hit last by side 0 or 1 is rejected.
    if (elapsed_ms(now, hit.time) > 10'000 || (hit.side != 2) == victim_name.ours)
        return;
    if (victim_name.ours) {
        ++context.pvp_side_rows[victim_name.name].deaths;
        ++context.pvp_enemy_rows[hit.attacker].kills;
    } else {
        // An enemy without a row is skipped altogether: no kill is credited and no entry is added
        // to the list.
        auto enemy = context.pvp_enemy_rows.find(victim_name.name);
        if (enemy == context.pvp_enemy_rows.end())
            return;
        ++enemy->second.deaths;
        // Only side 0 gets the kill on its row. Side 1 still reaches the kill list below, with the
        // last flag false.
        if (hit.side == 0)
            ++context.pvp_side_rows[hit.attacker].kills;
    }
    if (context.kills.size() < fight_limits::kills)
        context.kills.push_back(Zabiti{now, victim_name.name, victim_name.ours, hit.attacker, hit.side == 0});
    context.last_pvp_activity = now;
}

// Damage logged on the target beyond what its HP drop allows is taken back
// from the attackers in proportion, so over-counted hits do not inflate rows.
void correct_over_counted_damage(FightContext& context, const std::vector<LoggedHit>& log, std::uint64_t previous_hp,
                                 std::uint64_t hp)
{
    std::uint64_t sum = 0;
    for (const auto& hit : log)
        sum = sum > k_u64_max - hit.amount ? k_u64_max : sum + hit.amount;
    // Needs previous_hp to be at least hp, which the caller checks; otherwise this would wrap.
    const std::uint64_t drop = previous_hp - hp;
    const std::uint64_t excess = sub_saturating(sum, drop);
    // Differences up to 50,000 or half the logged sum, whichever is larger, are tolerated. A sum
    // of 300,000 against a drop of 100,000 leaves 200,000, which is above 150,000 and gets
    // corrected.
    if (sum == 0 || excess <= std::max<std::uint64_t>(50'000, sum / 2) || context.tallies.empty())
        return;
    for (const auto& hit : log) {
        // In that example a hit of 30,000 loses 200,000 * 30,000 / 300,000 = 20,000. The division
        // rounds down, so slightly less than the excess may be taken back.
        const auto share = static_cast<std::uint64_t>(static_cast<U128>(excess) * hit.amount / sum);
        auto row = context.tallies.find(hit.attacker);
        if (row == context.tallies.end())
            continue;
        // Each total stops at zero, as rows may have been reduced before.
        row->second.damage = sub_saturating(row->second.damage, share);
        row->second.effective_damage = sub_saturating(row->second.effective_damage, share);
        if (auto skill = row->second.per_skill_damage.find(hit.skill); skill != row->second.per_skill_damage.end())
            skill->second.amount = sub_saturating(skill->second.amount, share);
    }
}

// Takes an HP sample of the target and checks the logged damage against the drop since the sample
// before.
void sample_target_hp(FightContext& context, std::uint64_t entity, std::uint64_t hp, std::uint64_t now)
{
    if (!context.entities.contains(entity)) {
        EntityRecord& record = entity_record_for_insert(context, entity);
        record = EntityRecord{};
        // Marks a record that was created from an HP report alone. The dummy test in
        // handle_entity_state asks for this mark.
        record.from_hp = 1;
    }
    std::vector<LoggedHit> log;
    // The log is emptied at every sample, also when no check follows, so it holds just the hits
    // since the last one.
    log.swap(context.hit_log);
    const auto previous = context.target_hp_sample;
    context.target_hp_sample = TargetHpSample{entity, now, hp};
    // The comparison needs the same target, three seconds, no rise in HP, twenty hits and an open
    // fight. Shorter or thinner intervals are not judged.
    if (previous && previous->entity == entity && elapsed_ms(now, previous->time) >= 3000 && previous->hp >= hp &&
        log.size() >= 20 && context.fight_state == fight_state::open)
        correct_over_counted_damage(context, log, previous->hp, hp);

    // A rise in HP restarts the ring, so its samples never go up from front to back.
    if (!context.target_hp_ring.empty() && context.target_hp_ring.back().hp < hp)
        context.target_hp_ring.clear();
    context.target_hp_ring.push_back(HpSample{now, hp});
    while (!context.target_hp_ring.empty() && elapsed_ms(now, context.target_hp_ring.front().time) > 20'000)
        context.target_hp_ring.pop_front();
}

// Ends the fight when a wounded target is suddenly back at full HP. It compares the new HP with
// the record's old one, so it must run before handle_entity_state overwrites that.
void check_back_to_full(FightContext& context, std::uint64_t entity, std::uint64_t hp)
{
    // The caller passes only HP above zero, so a target counted as killed is evidently alive.
    if (context.fight_state == fight_state::killed)
        context.target_alive_again = true;
    auto it = context.entities.find(entity);
    if (it == context.entities.end())
        return;
    const EntityRecord& record = it->second;
    if (!record.hp || record.dummy != 0 || record.max_hp == 0 || context.fight_state != fight_state::open)
        return;
    const auto full = mul_checked(99, record.max_hp);
    if (!full)
        return;
    // With a maximum of 1,000,000 the old HP must be below 900,000 and the new at least 990,000. A
    // small heal near the top therefore does not end the fight.
    if (mul_saturating(10, *record.hp) < mul_saturating(9, record.max_hp) && mul_saturating(100, hp) >= *full) {
        if (is_not_training_dummy(classify_target(context, entity)))
            end_fight(context, false);
    }
}

} // namespace

// Handles a state report: first the vote for the own entity, then the HP. Each consumer of the HP
// compares it with an older value, so the steps below must keep their order.
void handle_entity_state(FightContext& context, Payload payload, std::uint64_t now)
{
    PayloadCursor c(payload);
    auto raw = c.read_varint();
    if (!raw)
        return;
    const std::uint64_t entity = normalize_entity_id(*raw);
    const auto marker = c.read_u8();

    // While the own entity is unknown, markers 1 and 3 count as votes for the reported entity. The
    // third vote for the same one decides.
    if (!context.own_entity && marker && (*marker == 1 || *marker == 3)) {
        if (!context.own_id_votes.contains(entity) && context.own_id_votes.size() >= fight_limits::own_id_votes)
            context.own_id_votes.clear();
        if (++context.own_id_votes[entity] >= 3) {
            context.own_entity = entity;
            // A placeholder name, given only when no real one is known. A later character message
            // assigns the proper name.
            if (!context.entity_names.contains(entity))
                assign_entity_name(context, entity, "Ty");
            context.own_id_votes.clear();
        }
    }

    // Only marker 2 goes on to an HP list, so reports that voted above end here.
    if (marker != std::optional<std::uint8_t>{2})
        return;
    const auto count = c.read_u8();
    if (!count || *count == 0)
        return;
    std::optional<std::uint32_t> hp_read;
    // Each entry is a kind byte and a four-byte value. Testing for five bytes ensures both reads
    // succeed, and the first entry of kind 0 holds the HP.
    for (unsigned i = 0; i < std::min<unsigned>(*count, 16) && c.has(5); ++i) {
        const auto kind = c.read_u8();
        const auto value = c.read_u32_le();
        if (*kind == 0) {
            hp_read = *value;
            break;
        }
    }
    if (!hp_read)
        return;
    const std::uint64_t hp = *hp_read;

    std::optional<NameAndSide> name;
    if (context.entity_names.contains(entity) || context.own_entity == entity)
        name = entity_name_or_you(context, entity);

    // Must be read before the new value is stored, else no drop to zero could be seen.
    std::optional<std::uint32_t> previous;
    if (auto it = context.last_hp.find(entity); it != context.last_hp.end())
        previous = it->second;
    context.last_hp[entity] = *hp_read;
    // A clear also drops the value just stored, so the next report of this entity has no earlier
    // HP and cannot count as a PvP kill.
    if (context.last_hp.size() > fight_limits::last_hp)
        context.last_hp.clear();

    // Only the step from above zero to zero counts, so repeated reports of a dead character add no
    // further kills.
    if (name && hp == 0 && previous && *previous != 0 && context.pvp_current(now))
        record_pvp_kill(context, entity, *name, now);

    if (context.own_entity == entity) {
        // The same rule applies to the own character, through its own stored HP. The death time
        // also lets handle_zone_change recognise a return to the same zone.
        if (hp == 0 && context.own_hp && *context.own_hp != 0) {
            context.own_death_time = now;
            build_death_recap(context, now);
        }
        context.own_hp = hp;
    }

    const bool is_target = context.target == entity;
    if (is_target)
        sample_target_hp(context, entity, hp, now);
    if (is_target && hp > 0)
        check_back_to_full(context, entity, hp);

    // Looked up only now, because the calls above may add or remove records.
    auto it = context.entities.find(entity);
    if (it == context.entities.end())
        return;
    EntityRecord& record = it->second;
    record.hp = hp;
    // The maximum is raised to the highest HP seen, as this message carries no maximum that is
    // read.
    record.max_hp = std::max(record.max_hp, hp);
    if (hp == 0) {
        if (context.target == entity)
            end_fight(context, true);
    } else if (hp == 1 && record.max_hp >= 10'000 && record.from_hp) {
        // An entity that stops at exactly 1 HP after at least 10,000 is taken for a training
        // dummy. Its template is remembered unless the catalog names it as a boss.
        record.dummy = 1;
        if (record.template_id != 0 && !context.catalogs->boss_name_for_template(record.template_id, record.group) &&
            context.learned_dummy_templates.size() < fight_limits::learned_dummy_templates)
            context.learned_dummy_templates.insert(record.template_id);
    }
}

// Finds names by trying every offset rather than by following a layout. A hit is a length byte,
// the name, four more bytes and a plausible level.
void handle_party_roster(FightContext& context, Payload payload)
{
    std::vector<std::string> roster;
    const std::size_t size = payload.size();
    std::size_t p = 0;
    while (size >= 2 && p < size) {
        const std::size_t len = payload[p];
        bool accepted = false;
        // Eight bytes must come before the length byte, and the name plus eight bytes after it. A
        // length of 5 at offset 8 puts the name at 9 to 13 and the level at 18.
        if (p >= 8 && len >= 1 && len <= 48 && size - p - 1 >= len + 8) {
            const auto bytes = payload.subspan(p + 1, len);
            std::string name(bytes.begin(), bytes.end());
            const auto level = u32_at(payload, p + 1 + len + 4);
            // The level range and the name check weed out chance matches. A name already in the
            // roster is refused too, and the scan goes on one byte later.
            if (level && *level >= 1 && *level <= 100 && is_valid_character_name(name) &&
                std::find(roster.begin(), roster.end(), name) == roster.end()) {
                roster.push_back(std::move(name));
                accepted = true;
            }
        }
        if (accepted) {
            if (p + len + 2 >= size)
                break;
            // An accepted name is jumped over, so that no part of it can be read as another entry.
            p += 1 + len;
        } else {
            if (p + 2 >= size)
                break;
            ++p;
        }
    }
    // Replaces the old party even when no name was found.
    context.party = std::move(roster);
}

void handle_zone_change(FightContext& context, Payload payload, std::uint64_t now)
{
    const auto zone = u32_at(payload, 4);
    if (!zone)
        return;
    // The same zone up to 120,000 ms after the own death changes nothing, so the fight and its
    // entities survive.
    if (context.zone == zone && context.own_death_time && elapsed_ms(now, *context.own_death_time) < 120'001)
        return;
    // The fight ends while the entity records and names are still there; the lines below clear
    // them.
    if (context.fight_open())
        end_fight(context, false);
    // Entering the same zone again leaves the PvP episode open.
    if (context.zone != zone)
        end_pvp_episode(context);
    context.zone = zone;
    context.summon_owners.clear();
    context.named_entities.clear();
    context.character_entities.clear();
    context.entities.clear();
    std::erase_if(context.entity_names, [&](const auto& item) { return item.first != context.own_entity; });
}

// The message names a template, not an entity, so the kill is matched to the pending record or
// else to the current target.
void handle_npc_killed(FightContext& context, Payload payload)
{
    const auto killed = u32_at(payload, 0);
    if (!killed)
        return;
    const std::uint32_t k = *killed;
    std::string name;
    std::string kind;
    // A template the catalog does not know gets its number as a name, such as "#123".
    if (auto boss = context.catalogs->boss_name_in_template_group(k)) {
        name = std::move(*boss);
        kind = "boss";
    } else {
        name = "#" + std::to_string(k);
        kind = "silny";
    }

    std::optional<Zaznam> pending;
    // The swap leaves the context without a pending record, so it can be finished only once.
    pending.swap(context.pending_unknown_record);

    if (!pending) {
        if (!context.target)
            return;
        const std::uint64_t target = *context.target;
        // A record still in the queue for this target takes the name, kind and template and is
        // marked as killed.
        if (Zaznam* record = queued_record_to_rename(context, target, k)) {
            record->boss = name;
            record->druh = kind;
            record->sablona = k;
            record->zabit = true;
        }
        auto it = context.entities.find(target);
        if (it != context.entities.end() && may_adopt_template(context, k, it->second)) {
            it->second.template_id = k;
            it->second.group = 1;
        }
        it = context.entities.find(target);
        // A target known under a different template is left alone: a kill of 700 does not end a
        // fight against 500.
        if (it == context.entities.end() || it->second.template_id == 0 || it->second.template_id == k) {
            EntityRecord& record = entity_record_for_insert(context, target);
            // Template and HP are filled in before end_fight, so the fight closes with the right
            // data.
            record.template_id = k;
            record.group = 1;
            record.hp = 0;
            end_fight(context, true);
        }
        return;
    }

    // With a pending record the target only learns its template. The record itself is completed
    // and queued, and no fight is ended here.
    if (context.target) {
        if (auto it = context.entities.find(*context.target); it != context.entities.end()) {
            it->second.template_id = k;
            it->second.group = 1;
        }
    }
    pending->boss = name;
    pending->druh = kind;
    pending->sablona = k;
    context.finished_records.push_back(std::move(*pending));
}

// Sets the own entity outright, replacing one chosen by votes. A record without a server word
// keeps the one known before.
void handle_own_character(FightContext& context, Payload payload)
{
    auto record = read_character_record(payload, RecordOwner::Own);
    if (!record)
        return;
    context.own_entity = record->entity;
    if (record->server_word) {
        context.own_server_known = true;
        context.own_server_word = *record->server_word;
    }
    register_class_code(context, record->name, record->class_code);
    assign_entity_name(context, record->entity, record->name);
}

namespace {

// Folds only A to Z. Letters outside ASCII must match byte for byte.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

void handle_other_character(FightContext& context, Payload payload)
{
    auto record = read_character_record(payload, RecordOwner::Other);
    if (!record)
        return;
    // The configured name identifies the own character as well, and the votes are then no longer
    // needed.
    if (context.configured_name && equal_ignoring_ascii_case(*context.configured_name, record->name)) {
        context.own_entity = record->entity;
        context.own_id_votes.clear();
    }
    register_class_code(context, record->name, record->class_code);
    if (record->server_word) {
        // Over the limit, only the own name and those of the party keep their server words.
        if (context.server_words.size() > fight_limits::server_words) {
            const auto own = own_registered_name(context);
            std::erase_if(context.server_words,
                          [&](const auto& item) { return item.first != own && !is_party_name(context, item.first); });
        }
        context.server_words[record->name] = *record->server_word;
    }
    assign_entity_name(context, record->entity, record->name);
}

void handle_entity_appear(FightContext& context, Payload payload, std::uint64_t now)
{
    auto seen = parse_entity_appear(payload);
    if (!seen)
        return;
    const std::uint64_t e = seen->entity;
    const std::uint32_t k = seen->template_id;

    // Another entity with the target's template and no owner means the target has been replaced,
    // so the fight ends without counting as a kill.
    if (context.fight_state == fight_state::open && !seen->owner && k != 0 && context.target && *context.target != e) {
        auto target = context.entities.find(*context.target);
        if (target != context.entities.end() && target->second.template_id == k)
            end_fight(context, false);
    }

    if (!seen->owner && k != 0) {
        EntityRecord& record = entity_record_for_insert(context, e);
        record.template_id = k;
        record.group = seen->group;
        if (seen->hp) {
            record.hp = seen->hp->hp;
            record.max_hp = seen->hp->max;
        }
        // A monster reusing an id that a player held is no player entity any more.
        if (!seen->name && seen->hp) {
            context.character_entities.erase(e);
            // The own character's name is kept even when its id turns up on a monster.
            if (context.own_entity != e)
                context.entity_names.erase(e);
        }
    }

    // The name sent with an owned entity is its owner's. It only fills a gap and never replaces a
    // known name or touches the own entity.
    if (seen->name && seen->owner) {
        const std::uint64_t o = *seen->owner;
        if (!context.entity_names.contains(o) && context.own_entity != o)
            assign_entity_name(context, o, *seen->name);
    }

    if (seen->name || seen->owner) {
        if (context.appearance_times.size() > fight_limits::owner_maps)
            context.appearance_times.clear();
        context.appearance_times[e] = now;
    } else {
        context.appearance_times.erase(e);
    }

    // An id is kept either as a summon or as a named entity, not both, so each branch erases it
    // from the other map.
    if (seen->owner) {
        if (context.summon_owners.size() > fight_limits::owner_maps)
            context.summon_owners.clear();
        context.summon_owners[e] = *seen->owner;
        context.named_entities.erase(e);
    } else {
        context.summon_owners.erase(e);
        if (!seen->name) {
            context.named_entities.erase(e);
        } else {
            if (context.named_entities.size() > fight_limits::owner_maps)
                context.named_entities.clear();
            context.named_entities[e] = *seen->name;
        }
    }
}

// Drops the entity's record, and ends an open fight if the entity was the target.
void handle_entity_gone(FightContext& context, Payload payload)
{
    auto pair = read_entity_varint_pair(payload);
    if (!pair)
        return;
    const std::uint64_t e = pair->first;
    if (context.target == e && context.fight_state == fight_state::open) {
        bool killed = false;
        if (auto it = context.entities.find(e); it != context.entities.end() && it->second.hp && it->second.max_hp > 0) {
            const auto scaled = mul_checked(100, *it->second.hp);
            // At most one percent of the HP counts as killed. With a maximum of 500,000, 5,000
            // left is a kill and 5,001 is not; unknown HP or an overflow is not one either.
            killed = scaled && *scaled <= it->second.max_hp;
        }
        end_fight(context, killed);
    }
    // Tested after end_fight, so the record goes only if the entity is not the target at this
    // point.
    if (context.target != e)
        context.entities.erase(e);
}

} // namespace zv
