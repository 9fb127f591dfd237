/*
 * Turns one combat message at a time into changes of the fight context. decode_combat_message
 * counts the code and picks a handler, which reads its payload through a cursor and gives up at
 * the first missing field. Direct damage goes to apply_hit as one hit event. Effect amounts go
 * through a registry keyed by target, instance and effect, which kind 9 fills and kind 11 compares
 * against to tell absorbed damage from dealt damage. Marked buff messages supply the casters that
 * kind 11 falls back on, and a buff removal forgets the instance everywhere, so messages must be
 * handled in arrival order.
 */
#include "boj/zpravy/combat_decoder.hpp"

#include "boj/souboj/tallies.hpp"
#include "boj/zpravy/fight_rules.hpp"
#include "boj/zpravy/normalizace.hpp"

#include <limits>

namespace zv {
namespace {

// The largest amount accepted. A larger one makes the handler return before the registry or the
// hits change.
constexpr std::uint64_t k_max_amount = 2'000'000'000;

// Stops at the maximum instead of wrapping. The test subtracts b from the maximum, so the test
// itself cannot overflow.
std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The fields that every effect kind starts with. Both entity ids are normalised, while second
// stays raw and serves as the instance number for kinds 9 and 11.
struct EffectHead {
    std::uint64_t target = 0;
    std::uint8_t kind = 0;
    std::uint64_t source = 0;
    std::uint64_t second = 0;
    std::uint32_t effect = 0;
    std::uint64_t value = 0;
};

// Reads the fields in payload order and leaves the cursor just behind value. effect_update relies
// on that position to read its extra amount.
std::optional<EffectHead> read_effect_head(PayloadCursor& c)
{
    EffectHead h;
    auto target = c.read_varint();
    if (!target)
        return std::nullopt;
    h.target = normalize_entity_id(*target);
    auto kind = c.read_u8();
    if (!kind || !c.has(1))
        return std::nullopt;
    h.kind = *kind;
    auto source = c.read_varint();
    if (!source)
        return std::nullopt;
    h.source = normalize_entity_id(*source);
    auto second = c.read_varint();
    if (!second)
        return std::nullopt;
    h.second = *second;
    auto effect = c.read_u32_le();
    if (!effect || !c.has(1))
        return std::nullopt;
    h.effect = *effect;
    auto value = c.read_varint();
    if (!value)
        return std::nullopt;
    h.value = *value;
    return h;
}

// Writes an effect entry, clearing a full registry before a new key.
EffectEntry& effect_entry_for_write(FightContext& context, const EffectKey& key)
{
    if (context.effect_registry.size() >= fight_limits::effect_registry && !context.effect_registry.contains(key))
        context.effect_registry.clear();
    return context.effect_registry[key];
}

// Counts how often an effect's source was its caster and how often it was someone else. A full
// table ignores new effects but goes on counting the known ones.
void observe_effect(FightContext& context, std::uint32_t effect, bool same_source)
{
    auto it = context.effect_observations.find(effect);
    if (it == context.effect_observations.end()) {
        if (context.effect_observations.size() >= fight_limits::effect_observations)
            return;
        it = context.effect_observations.emplace(effect, EffectObservation{}).first;
    }
    auto& count = same_source ? it->second.same_source : it->second.other_source;
    if (count < std::numeric_limits<std::uint32_t>::max())
        ++count;
}

// Moves an absorbed amount onto the matching hit on the user's own character. An unknown own
// entity never equals the target, so nothing happens until it is known.
void shield_on_me(FightContext& context, const EffectHead& h, std::uint64_t absorbed, std::uint64_t now)
{
    if (context.own_entity != h.target || h.source == h.target)
        return;
    const std::uint64_t attacker = owner_of_entity(context, h.source);
    if (attacker == h.target || entity_display_name(context, attacker))
        return;
    commit_pending_hits(context, now, false);
    // Walks back from the newest hit and stops at the first one with another time. A hit of 900
    // with 300 absorbed becomes 600 plus 300; asking for absorbed == 0 keeps one hit from being
    // reduced twice.
    for (auto it = context.recent_hits.rbegin(); it != context.recent_hits.rend() && it->time == now; ++it) {
        if (it->attacker == attacker && it->amount >= absorbed && it->absorbed == 0 && it->skill != 0) {
            it->amount -= absorbed;
            it->absorbed = absorbed;
            return;
        }
    }
    // No hit matches, so the absorb waits with its time and attacker. When the list is full it is
    // dropped.
    if (context.pending_absorbs.size() < fight_limits::pending_absorbs)
        context.pending_absorbs.push_back(PendingAbsorb{now, attacker, absorbed});
}

// Books one absorption on two rows: the recipient's absorbed total and the caster's shield totals.
// Either side may lack a name; without a caster name only the recipient's part is booked.
void shield_tallies(FightContext& context, const EffectHead& h, const EffectKey& key,
                    std::optional<std::uint64_t> caster, std::uint64_t absorbed, std::uint64_t previous,
                    std::uint64_t now)
{
    if (!context.fight_open())
        return;
    const std::uint64_t target_owner = owner_of_entity(context, h.target);
    const auto recipient = entity_display_name(context, target_owner);
    if (recipient) {
        auto& row = context.tallies[*recipient];
        row.absorbed = add_saturating(row.absorbed, absorbed);
    }
    if (!caster)
        return;
    const std::uint64_t caster_owner = owner_of_entity(context, *caster);
    const auto caster_name = entity_display_name(context, caster_owner);
    if (!caster_name)
        return;
    credit_shield(context, key, caster_owner, previous);
    auto& row = context.tallies[*caster_name];
    // Owners are compared, not the entities themselves, so a caster and a target with the same
    // owner count as shielding oneself.
    if (caster_owner == target_owner)
        row.shields_self = add_saturating(row.shields_self, absorbed);
    else
        row.shields_others = add_saturating(row.shields_others, absorbed);
    if (!row.first_shield_time)
        row.first_shield_time = now;
    row.last_shield_time = now;
    auto& skill = row.per_skill_shields[normalize_skill_id(h.effect)];
    skill.amount = add_saturating(skill.amount, absorbed);
    ++skill.uses;
    const std::string recipient_name = recipient.value_or("?");
    auto r = row.shield_recipients.find(recipient_name);
    // A known recipient keeps growing when the map is full, but a new one is left out. The
    // recipients can therefore add up to less than the row's shield totals.
    if (r != row.shield_recipients.end())
        r->second = add_saturating(r->second, absorbed);
    else if (row.shield_recipients.size() < fight_limits::shield_recipients)
        row.shield_recipients.emplace(recipient_name, absorbed);
}

// Books the absorption for our side of a PvP episode, and only when the source resolves to an
// enemy name and the caster to one of ours.
void shield_pvp(FightContext& context, const EffectHead& h, std::optional<std::uint64_t> caster,
                std::uint64_t absorbed, std::uint64_t now)
{
    if (!context.pvp_current(now) || !caster)
        return;
    const auto enemy = entity_name_or_you(context, owner_of_entity(context, h.source));
    if (!enemy || enemy->ours)
        return;
    const std::uint64_t caster_owner = owner_of_entity(context, *caster);
    const auto ours = entity_name_or_you(context, caster_owner);
    if (!ours || !ours->ours)
        return;
    auto it = context.pvp_side_rows.find(ours->name);
    if (it == context.pvp_side_rows.end()) {
        if (context.pvp_side_rows.size() >= fight_limits::pvp_side_rows)
            return;
        it = context.pvp_side_rows.emplace(ours->name, PvpSideTally{}).first;
    }
    auto& row = it->second;
    if (caster_owner == owner_of_entity(context, h.target))
        row.shields_self = add_saturating(row.shields_self, absorbed);
    else
        row.shields_others = add_saturating(row.shields_others, absorbed);
    if (!row.first_shield_time)
        row.first_shield_time = now;
    row.last_shield_time = now;
}

// Handles kind 11, which carries what remains and what was just consumed. The consumed part
// becomes a hit when the effect is no shield, else it is booked as absorption.
void effect_update(FightContext& context, PayloadCursor& c, const EffectHead& h, std::uint64_t now)
{
    const std::uint64_t instance = h.second;
    const std::uint64_t remaining = h.value;
    auto consumed_read = c.read_varint();
    if (!consumed_read || remaining > k_max_amount || *consumed_read > k_max_amount)
        return;
    const std::uint64_t consumed = *consumed_read;
    const EffectKey key{h.target, instance, h.effect};

    // The clear comes before the find. Done afterwards it would leave found dangling and had_entry
    // wrong.
    if (context.effect_registry.size() >= fight_limits::effect_registry && !context.effect_registry.contains(key))
        context.effect_registry.clear();
    auto found = context.effect_registry.find(key);
    const bool had_entry = found != context.effect_registry.end();

    std::optional<std::uint64_t> caster;
    // The registry's own caster wins; the one noted from a marked buff message for the same target
    // and instance is the fallback.
    if (had_entry && found->second.caster)
        caster = found->second.caster;
    else if (auto ec = context.effect_casters.find(InstanceKey{h.target, instance}); ec != context.effect_casters.end())
        caster = ec->second;

    bool shield = false;
    if (caster) {
        // The observation is stored first, so the context handed to is_shield_effect already
        // includes this message.
        observe_effect(context, h.effect, *caster == h.source);
        const auto answer = is_shield_effect(context, h.effect);
        // Without a clear answer, an amount whose source is not the caster is taken as an attacker
        // hitting the shield, and one from the caster as damage by the effect.
        shield = answer == ShieldAnswer::Unknown ? *caster != h.source : answer == ShieldAnswer::Shield;
    } else {
        const auto answer = is_shield_effect(context, h.effect);
        shield = answer == ShieldAnswer::Unknown ? same_side(context, h.source, h.target) == 0
                                                 : answer == ShieldAnswer::Shield;
    }

    // Read before the entry is overwritten below. Without an entry the earlier value is rebuilt:
    // 400 remaining and 600 consumed give 1000. Both are capped above, so the sum cannot overflow.
    const std::uint64_t previous = had_entry ? found->second.value : remaining + consumed;
    EffectEntry& entry = context.effect_registry[key];
    // Only a new entry takes the caster. An existing entry without one stays without, and the
    // fallback lookup runs again next time.
    if (!had_entry)
        entry.caster = caster;
    entry.value = remaining;

    if (!shield) {
        if (consumed > 0)
            apply_hit(context, HitEvent{h.source, h.target, consumed, 0, h.effect, 0, 1, 1}, now);
        return;
    }

    std::uint64_t absorbed = consumed;
    const bool broke = remaining == 0;
    // A breaking shield cannot absorb more than it still held: with 300 left and 500 consumed, 300
    // counts. Without an entry there is no earlier value to cap with.
    if (broke && had_entry)
        absorbed = std::min(consumed, previous);
    // Nothing was absorbed, so nothing is booked, but a broken shield's entry must still go.
    if (absorbed == 0) {
        if (broke)
            context.effect_registry.erase(key);
        return;
    }
    shield_on_me(context, h, absorbed, now);
    // The capacity is credited before a broken shield's entry goes, else a
    // shield known only from observations that breaks at once is never credited.
    shield_tallies(context, h, key, caster, absorbed, previous, now);
    if (broke)
        context.effect_registry.erase(key);
    shield_pvp(context, h, caster, absorbed, now);
}

} // namespace

void handle_direct_damage(FightContext& context, Payload payload, std::uint64_t now)
{
    // A payload that begins with the bytes 1 and 0 has its target at offset 2.
    PayloadCursor c(payload, (payload.size() >= 2 && payload[0] == 1 && payload[1] == 0) ? 2 : 0);
    auto target = c.read_varint();
    if (!target)
        return;
    // The first flag byte is peeked for its bits, then the whole field is stepped over as a
    // varint. The mask lets only low nibbles 4 to 7 through: 0x36 passes, 0x38 does not.
    const auto flags = c.peek_u8();
    if (!flags || !c.read_varint() || (*flags & 0x0C) != 4)
        return;
    if (!c.read_varint())
        return;
    auto source = c.read_varint();
    if (!source)
        return;
    auto skill = c.read_u32_le();
    if (!skill || !c.skip(1))
        return;
    auto kind = c.read_varint();
    if (!kind || *kind == 1 || *kind == 6)
        return;

    std::uint64_t absorbed_value = 0;
    const std::uint8_t layout = *flags & 0x0F;
    if (layout == 4) {
        if (!c.skip(8))
            return;
    } else {
        // The low nibble sets the size of the block before the marker: 8 bytes for 4, 12 for 5, 10
        // for 6. The last case can only be 7, since the mask above excluded the rest.
        const std::size_t block = layout == 5 ? 12 : layout == 6 ? 10 : 14;
        auto first = c.peek_u8();
        if (!first)
            return;
        // Bit 0x20 puts a varint with the absorbed amount behind the block's first byte. Layout 5
        // is then one byte, the varint and 11 more bytes instead of a plain 12.
        if (*first & 0x20) {
            c.skip(1);
            auto value = c.read_varint();
            if (!value || !c.skip(block - 1))
                return;
            absorbed_value = *value;
        } else if (!c.skip(block)) {
            return;
        }
    }

    // A zero marker is followed by one extra varint, which must be stepped over to reach the
    // amount.
    auto marker = c.read_varint();
    if (!marker || (*marker == 0 && !c.read_varint()))
        return;
    auto amount = c.read_varint();
    if (!amount || *amount > k_max_amount)
        return;

    HitEvent hit;
    hit.source = normalize_entity_id(*source);
    hit.target = normalize_entity_id(*target);
    hit.amount = *amount;
    // Keeps absorbed from exceeding the amount, whatever the payload says.
    hit.absorbed = std::min(absorbed_value, *amount);
    hit.skill = *skill;
    hit.critical = *kind == 3 ? 1 : 0;
    hit.effect = 0;
    hit.heal = hit.source == hit.target ? 1 : 0;
    apply_hit(context, hit, now);
}

void handle_effect_amount(FightContext& context, Payload payload, std::uint64_t now)
{
    PayloadCursor c(payload);
    auto head = read_effect_head(c);
    if (!head)
        return;
    const EffectHead& h = *head;
    switch (h.kind) {
    // Kind 9 starts the entry afresh. The caster and value are set and the old credit mark is
    // cleared before credit_shield runs.
    case 9: {
        if (h.value > k_max_amount)
            return;
        const EffectKey key{h.target, h.second, h.effect};
        EffectEntry& entry = effect_entry_for_write(context, key);
        entry.caster = h.source;
        entry.credited_fight.reset();
        entry.value = h.value;
        if (is_shield_effect(context, h.effect) == ShieldAnswer::Shield)
            credit_shield(context, key, h.source, h.value);
        return;
    }
    case 11:
        effect_update(context, c, h, now);
        return;
    // These three kinds carry a plain amount and leave the registry alone.
    case 2:
    case 10:
    case 74:
        if (h.value > k_max_amount)
            return;
        apply_hit(context, HitEvent{h.source, h.target, h.value, 0, h.effect, 0, 1, 0}, now);
        return;
    default:
        return;
    }
}

void handle_buff_applied(FightContext& context, Payload payload, bool with_marker, std::uint64_t now)
{
    auto header = read_buff_header_for_fight(payload, with_marker ? BuffMarker::With : BuffMarker::Without);
    if (!header)
        return;
    if (with_marker) {
        // Tested before the insert, so the table can hold one entry more than the limit before it
        // is emptied.
        if (context.effect_casters.size() > fight_limits::effect_casters)
            context.effect_casters.clear();
        context.effect_casters[InstanceKey{header->target, header->instance}] = header->caster;
    }
    register_protective_buff(context, *header, now);
}

void handle_buff_removed(FightContext& context, Payload payload)
{
    PayloadCursor c(payload);
    auto target_raw = c.read_varint();
    // The word after the target must be 1 and an instance must follow, else the message is
    // ignored.
    if (!target_raw || c.read_u16_le() != std::optional<std::uint16_t>{1} || !c.has(1))
        return;
    auto instance = c.read_varint();
    if (!instance)
        return;
    const std::uint64_t target = normalize_entity_id(*target_raw);
    const InstanceKey key{target, *instance};
    // All three tables forget the instance, else a later buff with the same number would inherit
    // the old caster or value.
    context.effect_casters.erase(key);
    context.protective_buffs.erase(key);
    // The registry key also holds the effect, so one instance can own several entries and needs a
    // scan.
    std::erase_if(context.effect_registry,
                  [&](const auto& item) { return item.first.target == target && item.first.instance == *instance; });
}

void decode_combat_message(FightContext& context, GameMessageView message, std::uint64_t now)
{
    // Counted before the switch, so codes without a handler show up in the counts too.
    context.code_counts.add(message.code);
    const Payload p(message.payload);
    switch (message.code) {
    case 1080: handle_direct_damage(context, p, now); break;
    case 1336: handle_effect_amount(context, p, now); break;
    case 10808: handle_buff_applied(context, p, true, now); break;
    case 11064: handle_buff_applied(context, p, false, now); break;
    case 11320: handle_buff_removed(context, p); break;
    case 141: handle_entity_state(context, p, now); break;
    case 663: handle_party_roster(context, p); break;
    case 8502: handle_zone_change(context, p, now); break;
    case 11863: handle_npc_killed(context, p); break;
    case 13110: handle_own_character(context, p); break;
    case 16694: handle_entity_appear(context, p, now); break;
    case 16950: handle_entity_gone(context, p); break;
    case 17718: handle_other_character(context, p); break;
    default: break;
    }
}

} // namespace zv
