#pragma once
// Equipment messages in the game's layouts: inventory item records with their
// soulbind blocks, item levels and slot assignments.

#include "boj/ramec/game_message.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {

struct ItemRecord {
    std::uint64_t serial = 0;
    std::uint32_t item = 1'000'000;
    std::uint8_t container = 11; // 11: worn
    std::uint32_t slot = 1;
    std::uint8_t level = 0;
    // (stat id, value); empty: no soulbind block.
    std::vector<std::pair<std::uint16_t, std::uint32_t>> soulbind;
    std::string name; // empty: no name text
    std::uint64_t amount = 1;
};

// One record: the fixed fields, the name text, the level behind it and,
// padded to offset 40, the soulbind block.
std::vector<std::uint8_t> item_record(const ItemRecord& record);
// The count, the stats, the count again and the same stat ids with value 0.
std::vector<std::uint8_t> soulbind_block(const std::vector<std::pair<std::uint16_t, std::uint32_t>>& stats);

// The records one after another and four closing zero bytes.
std::vector<std::uint8_t> inventory_payload(const std::vector<ItemRecord>& records);
// 4438 and 6998 with that payload.
GameMessage full_inventory(const std::vector<ItemRecord>& records);
GameMessage inventory_update(const std::vector<ItemRecord>& records);
// 9046: two unread bytes, the serial, the new level.
GameMessage item_level(std::uint64_t serial, std::uint8_t level);
// 36322 (slots below 41) or, with `upper`, 36578: three unread bytes, the count, (serial, slot) entries.
GameMessage slot_assignments(bool upper, const std::vector<std::pair<std::uint64_t, std::uint8_t>>& entries);

} // namespace zv::test
