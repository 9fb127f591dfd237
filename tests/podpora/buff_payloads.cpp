/*
 * Encodes item use and buff list entries with PayloadBuilder. A buff list is attached by appending
 * each encoded entry to the payload that own_character returns, so the entries start right behind
 * its closing zeros with no count in front.
 */
#include "podpora/buff_payloads.hpp"

#include "podpora/combat_payloads.hpp"
#include "podpora/payload_builder.hpp"

namespace zv::test {

GameMessage item_use(std::uint32_t item_id, std::size_t trailing, std::uint16_t subtype)
{
    return PayloadBuilder{}.u16le(subtype).zeros(8).u32le(item_id).zeros(trailing).message(4950);
}

std::vector<std::uint8_t> buff_list_entry(const BuffListEntry& entry)
{
    PayloadBuilder b;
    b.u8(entry.kind);
    // Kind 16 has one zero byte in place of the instance, giving 1 + 1 + 4 + 8 + 8 = 22 bytes; a
    // caster set on it is not written.
    if (entry.kind == 16)
        b.u8(0);
    else
        b.varint(entry.instance);
    b.u32le(entry.buff_id).i64le(entry.duration_ms).u64le(entry.end_server_ms);
    if (entry.kind != 16 && entry.caster)
        b.varint(*entry.caster);
    return b.build();
}

GameMessage own_character_with_buffs(std::uint64_t entity, const std::string& name, std::uint16_t server_word,
                                     std::uint32_t class_code, const std::vector<BuffListEntry>& buffs)
{
    GameMessage m = own_character(entity, name, server_word, class_code);
    for (const BuffListEntry& e : buffs) {
        const auto bytes = buff_list_entry(e);
        m.payload.insert(m.payload.end(), bytes.begin(), bytes.end());
    }
    return m;
}

} // namespace zv::test
