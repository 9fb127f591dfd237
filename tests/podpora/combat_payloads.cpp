/*
 * Writes combat, character, zone and party messages byte by byte. Each function chains
 * PayloadBuilder calls in wire order and closes with message(code), so the order of the calls is
 * the layout, and moving one shifts the fields behind it. Optional arguments add or drop bytes and
 * leave no placeholder unless the code writes one. entity_hp goes through entity_state, and
 * monster_appears through hp_pair.
 */
#include "podpora/combat_payloads.hpp"

#include "podpora/payload_builder.hpp"

namespace zv::test {

GameMessage direct_damage(const DirectDamage& hit)
{
    PayloadBuilder b;
    if (hit.prefix)
        b.bytes({0x01, 0x00});
    b.varint(hit.target).varint(hit.flags).varint(0).varint(hit.source).u32le(hit.skill).u8(0).varint(hit.kind);
    // Only the low nibble picks the block, though the whole flags value is written: 0x36 gives
    // layout 6.
    const std::uint8_t layout = hit.flags & 0x0F;
    if (layout == 4) {
        b.zeros(8);
    } else {
        // Layouts other than 4, 5 and 6 get the 14-byte block. With `absorbed`, the 0x20 byte
        // replaces the first byte of the block and the varint comes on top: layout 5 then has 1 +
        // 11 fixed bytes plus the varint.
        const std::size_t block = layout == 5 ? 12 : layout == 6 ? 10 : 14;
        if (hit.absorbed)
            b.u8(0x20).varint(*hit.absorbed).zeros(block - 1);
        else
            b.zeros(block);
    }
    // The amount comes after either one varint (1) or two (0, 7), so its position depends on this
    // choice.
    if (hit.zero_marker)
        b.varint(0).varint(7);
    else
        b.varint(1);
    b.varint(hit.amount);
    return b.message(1080);
}

GameMessage effect_amount(const EffectAmount& effect)
{
    PayloadBuilder b;
    b.varint(effect.target).u8(effect.kind).varint(effect.source).varint(effect.instance).u32le(effect.effect).varint(
        effect.value);
    if (effect.consumed)
        b.varint(*effect.consumed);
    return b.message(1336);
}

GameMessage entity_state(std::uint64_t entity, const std::vector<std::pair<std::uint8_t, std::uint32_t>>& entries)
{
    PayloadBuilder b;
    // The count is a single byte, so it matches the list for up to 255 entries.
    b.varint(entity).u8(2).u8(static_cast<std::uint8_t>(entries.size()));
    for (const auto& [kind, value] : entries)
        b.u8(kind).u32le(value);
    return b.message(141);
}

GameMessage entity_hp(std::uint64_t entity, std::uint32_t hp) { return entity_state(entity, {{0, hp}}); }

// Shares code 141 with entity_state, but the payload ends at the marker, with no count and no
// entries.
GameMessage entity_marker(std::uint64_t entity, std::uint8_t marker)
{
    return PayloadBuilder{}.varint(entity).u8(marker).message(141);
}

GameMessage own_character(std::uint64_t entity, const std::string& name, std::uint16_t server_word,
                          std::uint32_t class_code)
{
    return PayloadBuilder{}
        .varint(entity)
        .zeros(4)
        .u8(1)
        .short_string(name)
        .u16le(server_word)
        .u32le(class_code)
        .zeros(4)
        .message(13110);
}

GameMessage other_character(std::uint64_t entity, const std::string& name, std::uint32_t class_code,
                            std::optional<std::uint16_t> server_word)
{
    PayloadBuilder b;
    b.varint(entity).zeros(4).u8(1).short_string(name).u32le(class_code).zeros(3);
    // The server word is written twice, inside a tail of 8 + 2 + 6 + 2 + 2 + 8 = 28 bytes. Without
    // it the whole tail is absent and the payload ends at the three zeros.
    if (server_word) {
        b.bytes({0xA0, 0x86, 0x01, 0x00, 0xA0, 0x86, 0x01, 0x00});
        b.u16le(*server_word).zeros(6).u16le(*server_word).zeros(2);
        b.u64le(~0ULL);
    }
    return b.message(17718);
}

namespace {

// Without a pair nothing is written, so the payload of monster_appears ends at the zero byte
// behind the template id.
void hp_pair(PayloadBuilder& b, std::optional<std::pair<std::uint64_t, std::uint64_t>> hp)
{
    if (hp)
        b.varint(hp->first).varint(hp->second).bytes({0x64, 0, 0, 0, 0x64, 0, 0, 0});
}

} // namespace

GameMessage monster_appears(std::uint64_t entity, std::uint32_t template_id,
                            std::optional<std::pair<std::uint64_t, std::uint64_t>> hp, std::uint8_t kind,
                            std::uint8_t group_byte)
{
    PayloadBuilder b;
    b.varint(entity).u8(kind).u8(group_byte).zeros(3).u32le(template_id).u8(0);
    hp_pair(b, hp);
    return b.message(16694);
}

GameMessage named_appears(std::uint64_t entity, const std::string& name, std::optional<std::uint32_t> owner,
                          std::uint32_t template_id)
{
    PayloadBuilder b;
    // The name stands between the leading bytes and the template id, so the offset of the template
    // depends on the length of the name, unlike in monster_appears.
    b.varint(entity).u8(0).bytes({0x00, 0x01}).short_string(name).u32le(template_id).zeros(4);
    // The owner is a fixed four-byte value behind a three-byte tag, not a varint like the entity.
    // The two closing zeros follow with or without it.
    if (owner)
        b.bytes({0x07, 0x02, 0x06}).u32le(*owner);
    b.zeros(2);
    return b.message(16694);
}

GameMessage entity_gone(std::uint64_t entity) { return PayloadBuilder{}.varint(entity).varint(0).varint(1).message(16950); }

GameMessage zone_change(std::uint32_t zone, float x, float y, float z)
{
    return PayloadBuilder{}.zeros(4).u32le(zone).zeros(8).f32le(x).f32le(y).f32le(z).message(8502);
}

GameMessage party_roster(const std::vector<std::pair<std::string, std::uint32_t>>& members)
{
    // No member count is written: the records simply run to the end of the payload, and an empty
    // roster is just the eight zeros.
    PayloadBuilder b;
    b.zeros(8);
    for (const auto& [name, level] : members)
        b.short_string(name).zeros(4).u32le(level).zeros(2);
    return b.message(663);
}

GameMessage npc_killed(std::uint32_t template_id) { return PayloadBuilder{}.u32le(template_id).message(11863); }

GameMessage buff_applied(std::uint64_t target, std::uint64_t instance, std::uint32_t buff_id, std::int64_t duration_ms,
                         std::uint64_t caster, bool with_marker, std::uint8_t kind)
{
    PayloadBuilder b;
    b.varint(target);
    if (with_marker)
        b.u8(1);
    // The field order is that of buff_list_entry, with eight zeros where that one writes the end
    // time. with_marker changes both the extra byte and the message code, so the two must stay in
    // step.
    b.u8(kind).varint(instance).u32le(buff_id).i64le(duration_ms).zeros(8).varint(caster);
    return b.message(with_marker ? 10808 : 11064);
}

GameMessage buff_removed(std::uint64_t target, std::uint64_t instance)
{
    return PayloadBuilder{}.varint(target).u16le(1).varint(instance).message(11320);
}

} // namespace zv::test
