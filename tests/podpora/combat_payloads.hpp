#pragma once
// Well-formed combat messages in the game's layouts, for tests and generators.

#include "boj/ramec/game_message.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {

struct DirectDamage {
    std::uint64_t target = 0;
    std::uint64_t source = 0;
    std::uint32_t skill = 0;
    std::uint64_t kind = 0;
    std::uint64_t amount = 0;
    std::uint8_t flags = 4;                 // low nibble 4..7 selects the extra block
    std::optional<std::uint64_t> absorbed;  // flags 5..7 only: written behind a 0x20 byte
    bool prefix = false;                    // leading 01 00
    bool zero_marker = false;               // the varint before the amount is 0 and one more follows
};
GameMessage direct_damage(const DirectDamage& hit);

struct EffectAmount {
    std::uint64_t target = 0;
    std::uint8_t kind = 0;
    std::uint64_t source = 0;
    std::uint64_t instance = 0;
    std::uint32_t effect = 0;
    std::uint64_t value = 0;
    std::optional<std::uint64_t> consumed; // kind 11
};
GameMessage effect_amount(const EffectAmount& effect);

// 141 with marker 2 and the given (kind, value) entries.
GameMessage entity_state(std::uint64_t entity, const std::vector<std::pair<std::uint8_t, std::uint32_t>>& entries);
GameMessage entity_hp(std::uint64_t entity, std::uint32_t hp);
// 141 with a bare marker byte (the own-entity votes).
GameMessage entity_marker(std::uint64_t entity, std::uint8_t marker);

GameMessage own_character(std::uint64_t entity, const std::string& name, std::uint16_t server_word,
                          std::uint32_t class_code);
GameMessage other_character(std::uint64_t entity, const std::string& name, std::uint32_t class_code,
                            std::optional<std::uint16_t> server_word);

// 16694 of an unnamed entity: kind byte, group byte, template at kind + 5, optional HP pair.
GameMessage monster_appears(std::uint64_t entity, std::uint32_t template_id, std::optional<std::pair<std::uint64_t, std::uint64_t>> hp,
                            std::uint8_t kind = 1, std::uint8_t group_byte = 0);
// 16694 of a named entity, optionally a summon with its owner.
GameMessage named_appears(std::uint64_t entity, const std::string& name, std::optional<std::uint32_t> owner,
                          std::uint32_t template_id = 0);
GameMessage entity_gone(std::uint64_t entity);
GameMessage zone_change(std::uint32_t zone, float x = 0, float y = 0, float z = 0);
GameMessage party_roster(const std::vector<std::pair<std::string, std::uint32_t>>& members);
GameMessage npc_killed(std::uint32_t template_id);
// 10808 with the marker byte, else 11064; kind 17 marks a passive buff.
GameMessage buff_applied(std::uint64_t target, std::uint64_t instance, std::uint32_t buff_id, std::int64_t duration_ms,
                         std::uint64_t caster, bool with_marker, std::uint8_t kind = 0);
GameMessage buff_removed(std::uint64_t target, std::uint64_t instance);

} // namespace zv::test
