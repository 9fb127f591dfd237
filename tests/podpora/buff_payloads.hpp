#pragma once
// Buff-side messages in the game's layouts: item use and the user's character
// record with its buff list. Buff applied and removed are in combat_payloads.

#include "boj/ramec/game_message.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zv::test {

// 4950: subtype, eight unread bytes, the item id, then `trailing` zero bytes.
GameMessage item_use(std::uint32_t item_id, std::size_t trailing = 0, std::uint16_t subtype = 772);

struct BuffListEntry {
    std::uint8_t kind = 18; // 16: no instance and no caster; 17 (passive), 18, 19: with both
    std::uint64_t instance = 0;
    std::uint32_t buff_id = 0;
    std::int64_t duration_ms = 0;
    std::uint64_t end_server_ms = 0;
    std::optional<std::uint64_t> caster; // kinds 17..19 only
};
// One entry of the character record's buff list: 22 bytes for kind 16.
std::vector<std::uint8_t> buff_list_entry(const BuffListEntry& entry);

// 13110 as own_character writes it, followed by the buff list.
GameMessage own_character_with_buffs(std::uint64_t entity, const std::string& name, std::uint16_t server_word,
                                     std::uint32_t class_code, const std::vector<BuffListEntry>& buffs);

} // namespace zv::test
