/*
 * Answers who an entity is and whose side it is on, and makes the small guarded changes to the
 * shared context that depend on those answers. Summons are resolved to their owner before sides
 * are compared or shields credited, and names shown to the user are limited by party membership
 * and server group. The functions that insert keep their containers bounded, and the name and
 * class-code pruning spares the user and the party. Order matters for shields: an effect has to be
 * in the registry before credit_shield can count it.
 */
#include "boj/zpravy/fight_rules.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace zv {
namespace {

// These ids are answered before any observation is read, so contrary counts cannot overturn them.
// The length is written out: raising it without adding an id leaves a trailing 0, and effect id 0
// would then count as a shield.
constexpr std::array<std::uint32_t, 23> k_fixed_shields{
    1207000711, 1213004021, 1222000021, 1232000021, 1232000031, 1232000041, 1275000111, 1275000121,
    1412002711, 1516000011, 1516001011, 1516002011, 1516003011, 1516004011, 1606003011, 1742001011,
    1777000111, 1824001011, 1824002011, 1824003011, 1824004011, 1873000211, 1873000311,
};

} // namespace

bool is_party_name(const FightContext& context, const std::string& name)
{
    return std::find(context.party.begin(), context.party.end(), name) != context.party.end();
}

// Returns a copy, so the result stays usable while entity_names or class_codes is being pruned.
std::optional<std::string> own_registered_name(const FightContext& context)
{
    if (!context.own_entity)
        return std::nullopt;
    auto it = context.entity_names.find(*context.own_entity);
    if (it == context.entity_names.end())
        return std::nullopt;
    return it->second;
}

ShieldAnswer is_shield_effect(const FightContext& context, std::uint32_t effect_id)
{
    if (std::find(k_fixed_shields.begin(), k_fixed_shields.end(), effect_id) != k_fixed_shields.end())
        return ShieldAnswer::Shield;
    auto it = context.effect_observations.find(effect_id);
    if (it == context.effect_observations.end())
        return ShieldAnswer::Unknown;
    // 64 bits: the counts are u32 and 4r would wrap in 32.
    const std::uint64_t r = it->second.other_source;
    const std::uint64_t t = it->second.same_source;
    const std::uint64_t n = r + t;
    // At least five observations are needed. This also keeps n = 0 away from the tests below,
    // where 0 >= 0 would answer Shield.
    if (n <= 4)
        return ShieldAnswer::Unknown;
    // A three-quarters majority without division. With r = 6 and t = 2, 24 >= 24 gives Shield;
    // with r = 5 and t = 3, neither 20 nor 12 reaches 24 and the answer stays Unknown.
    if (4 * r >= 3 * n)
        return ShieldAnswer::Shield;
    if (4 * t >= 3 * n)
        return ShieldAnswer::NotShield;
    return ShieldAnswer::Unknown;
}

// Follows at most three links, so a cycle in summon_owners still ends. In a chain 1, 2, 3, 4, 5
// entity 1 resolves to 4; an entity without an entry, or owning itself, is returned as it is.
std::uint64_t owner_of_entity(const FightContext& context, std::uint64_t entity)
{
    std::uint64_t current = entity;
    for (int step = 0; step < 3; ++step) {
        auto it = context.summon_owners.find(current);
        if (it == context.summon_owners.end() || it->second == current)
            break;
        current = it->second;
    }
    return current;
}

std::optional<std::uint16_t> entity_server_group(const FightContext& context, std::uint64_t entity)
{
    // The user's group comes only from the own server word; there is no fallback to server_words.
    if (context.own_entity == entity) {
        if (!context.own_server_known)
            return std::nullopt;
        return static_cast<std::uint16_t>(context.own_server_word / 1000);
    }
    auto name = context.entity_names.find(entity);
    if (name == context.entity_names.end())
        return std::nullopt;
    auto word = context.server_words.find(name->second);
    if (word == context.server_words.end())
        return std::nullopt;
    return static_cast<std::uint16_t>(word->second / 1000);
}

// The arguments are not interchangeable: only the owner of a is tested for being a known player,
// and an unknown one gives 0 unless both share an owner.
std::uint8_t same_side(const FightContext& context, std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t p = owner_of_entity(context, a);
    const std::uint64_t q = owner_of_entity(context, b);
    if (p == q)
        return 1;
    const bool known_player =
        context.own_entity == p || context.entity_names.contains(p) || context.character_entities.contains(p);
    if (!known_player)
        return 0;
    const auto gp = entity_server_group(context, p);
    const auto gq = entity_server_group(context, q);
    // Only two known and different groups separate the sides. Words 2003 and 3001 give 0, while
    // 2003 and 2017, or a missing word, give 1.
    return (gp && gq && *gp != *gq) ? 0 : 1;
}

std::optional<std::string> entity_display_name(const FightContext& context, std::uint64_t entity)
{
    auto it = context.entity_names.find(entity);
    if (it == context.entity_names.end())
        return std::nullopt;
    if (context.own_entity == entity || is_party_name(context, it->second))
        return it->second;
    return std::nullopt;
}

// The flag is true for the user and the party and false for a player of another server group.
// Anyone else, including a named player of the user's own or an unknown group, gets no answer.
std::optional<NameAndSide> entity_name_or_you(const FightContext& context, std::uint64_t entity)
{
    if (context.own_entity == entity) {
        auto it = context.entity_names.find(entity);
        return NameAndSide{it != context.entity_names.end() ? it->second : std::string("Ty"), true};
    }
    if (auto shown = entity_display_name(context, entity))
        return NameAndSide{std::move(*shown), true};
    std::optional<std::string> name;
    if (auto it = context.entity_names.find(entity); it != context.entity_names.end())
        name = it->second;
    else if (auto jt = context.named_entities.find(entity); jt != context.named_entities.end())
        name = jt->second;
    if (!name)
        return std::nullopt;
    // The name is known to be set here; without the check above, two empty optionals would compare
    // equal. Comparing by name also recognises the user under another entity id.
    if (own_registered_name(context) == name || is_party_name(context, *name))
        return NameAndSide{std::move(*name), true};
    if (context.own_server_known) {
        auto word = context.server_words.find(*name);
        if (word != context.server_words.end() && word->second / 1000 != context.own_server_word / 1000)
            return NameAndSide{std::move(*name), false};
    }
    return std::nullopt;
}

void credit_shield(FightContext& context, const EffectKey& key, std::uint64_t caster, std::uint64_t amount)
{
    if (!context.fight_open())
        return;
    // Resolved before the entry is marked, so an effect whose caster has no displayable name yet
    // can still be credited later in the fight.
    const auto team_name = entity_display_name(context, owner_of_entity(context, caster));
    if (!team_name)
        return;
    auto entry = context.effect_registry.find(key);
    // fight_open() guarantees a start time, so an entry never credited, whose field is empty,
    // cannot match it.
    if (entry == context.effect_registry.end() || entry->second.credited_fight == context.fight_start)
        return;
    entry->second.credited_fight = context.fight_start;
    auto& row = context.tallies[*team_name];
    // Saturates at the u64 maximum instead of wrapping.
    row.shield_capacity = row.shield_capacity > std::numeric_limits<std::uint64_t>::max() - amount
                              ? std::numeric_limits<std::uint64_t>::max()
                              : row.shield_capacity + amount;
}

// Age is measured against the new hit's own time: an entry 10000 ms older stays, one 10001 ms
// older goes. Only the front is examined, so the trimming relies on hits arriving roughly in time
// order.
void push_recent_hit(FightContext& context, const RecentHit& hit)
{
    context.recent_hits.push_back(hit);
    while (!context.recent_hits.empty() &&
           (context.recent_hits.size() > fight_limits::recent_hits ||
            elapsed_ms(hit.time, context.recent_hits.front().time) > fight_limits::recent_hits_window_ms))
        context.recent_hits.pop_front();
}

void commit_pending_hits(FightContext& context, std::uint64_t now, bool all)
{
    // Emptying the member first lets held-back entries return to it without changing the vector
    // being iterated.
    std::vector<PendingAbsorb> taken;
    taken.swap(context.pending_absorbs);
    for (const auto& entry : taken) {
        // Unless all is set, entries stamped exactly now stay pending; those with any other time
        // are committed.
        if (!all && entry.time == now) {
            context.pending_absorbs.push_back(entry);
            continue;
        }
        push_recent_hit(context, RecentHit{entry.time, entry.attacker, 0, 0, entry.absorbed});
    }
}

void register_protective_buff(FightContext& context, const BuffHeader& header, std::uint64_t now)
{
    const InstanceKey key{header.target, header.instance};
    // An instance now carrying an unprotective buff must not keep the earlier protective entry.
    if (!context.catalogs->protective_skill(header.buff_id)) {
        context.protective_buffs.erase(key);
        return;
    }
    // Replacing an existing key does not grow the map and skips this. A new key first drives out
    // expired buffs, and is dropped if the map is still full.
    if (context.protective_buffs.size() >= fight_limits::protective_buffs && !context.protective_buffs.contains(key)) {
        std::erase_if(context.protective_buffs, [now](const auto& item) { return item.second.end_time <= now; });
        if (context.protective_buffs.size() > fight_limits::protective_buffs - 1)
            return;
    }
    std::uint64_t end = std::numeric_limits<std::uint64_t>::max();
    if (header.duration_ms > 0) {
        const auto duration = static_cast<std::uint64_t>(header.duration_ms);
        // Tests against the maximum minus the duration because now + duration could wrap and make
        // the buff look long expired.
        end = now > end - duration ? end : now + duration;
    }
    context.protective_buffs[key] = ProtectiveBuff{header.caster, header.buff_id, end};
}

void register_class_code(FightContext& context, const std::string& name, std::optional<std::uint32_t> class_code)
{
    // Codes outside 5 to 36 leave any stored code untouched.
    if (!class_code || *class_code < 5 || *class_code > 36)
        return;
    if (context.class_codes.size() >= fight_limits::class_codes) {
        const auto own = own_registered_name(context);
        std::erase_if(context.class_codes,
                      [&](const auto& item) { return item.first != own && !is_party_name(context, item.first); });
    }
    context.class_codes[name] = *class_code;
}

void assign_entity_name(FightContext& context, std::uint64_t entity, const std::string& name)
{
    // Keeps a name on one entity at a time. The name argument must not refer to a string inside
    // entity_names, since this or the pruning may destroy it before the final write.
    std::erase_if(context.entity_names, [&](const auto& item) { return item.first != entity && item.second == name; });
    if (context.entity_names.size() > fight_limits::entity_names) {
        std::erase_if(context.entity_names, [&](const auto& item) {
            return item.first != context.own_entity && !is_party_name(context, item.second);
        });
    }
    context.entity_names[entity] = name;
}

// An unknown class counts as not a dummy.
bool is_not_training_dummy(std::optional<TargetClass> target_class)
{
    return !(target_class && target_class->label == "figurina");
}

// Picks the newest queued non-PvP record and returns a pointer into the queue, valid only while
// that record stays there. Null means no rename: the target is unknown, its template differs from
// the record's or was the one killed, or it is a dummy or a named boss.
Zaznam* queued_record_to_rename(FightContext& context, std::uint64_t target, std::uint32_t killed_template)
{
    // A PvP record may have been queued after the fight; it never takes a monster's name.
    auto last_fight = std::find_if(context.finished_records.rbegin(), context.finished_records.rend(),
                                   [](const Zaznam& z) { return !z.pvp && z.druh != "pvp"; });
    if (last_fight == context.finished_records.rend())
        return nullptr;
    auto entity = context.entities.find(target);
    if (entity == context.entities.end())
        return nullptr;
    Zaznam& record = *last_fight;
    const EntityRecord& info = entity->second;
    if (record.sablona != info.template_id || record.sablona == killed_template || info.dummy != 0 ||
        context.catalogs->boss_name_for_template(info.template_id, info.group))
        return nullptr;
    return &record;
}

// Applies the same template, dummy and boss tests as queued_record_to_rename, without needing a
// queued record.
bool may_adopt_template(const FightContext& context, std::uint32_t killed_template, const EntityRecord& record)
{
    return record.template_id != killed_template && record.dummy == 0 &&
           !context.catalogs->boss_name_for_template(record.template_id, record.group);
}

} // namespace zv
