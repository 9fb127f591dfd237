/*
 * Declares the results and entry points for decoding entity, character and buff payloads. Every
 * reader takes a whole payload and answers none when a compulsory part is missing; optional
 * members mark parts that may be absent from an otherwise good result.
 */
#pragma once
// Readers of the entity, character and buff payloads.

#include "boj/zpravy/payload_reader.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zv {

struct HpPair {
    std::uint64_t hp = 0;
    std::uint64_t max = 0;
};

struct EntityAppearance {
    std::uint64_t entity = 0;
    std::optional<std::uint64_t> owner;
    std::optional<std::string> name;
    // Stays 0 when no value from 1,000,000 to 9,999,999 was found at the expected offsets.
    std::uint32_t template_id = 0;
    std::uint8_t group = 0;
    std::uint8_t kind = 0;
    // When present, max is not zero and hp does not exceed it.
    std::optional<HpPair> hp;
};

struct CharacterRecord {
    std::uint64_t entity = 0;
    std::string name;
    std::optional<std::uint32_t> class_code;
    std::optional<std::uint16_t> server_word;
};

struct BuffHeader {
    std::uint64_t target = 0;
    std::uint64_t instance = 0;
    std::uint32_t buff_id = 0;
    std::int64_t duration_ms = 0;
    std::uint64_t caster = 0;
};

// With expects a byte of value 1 right after the target id.
enum class BuffMarker { Without, With };
enum class RecordOwner { Other, Own };

bool is_valid_character_name(std::string_view name);

// Entity id (normalised) and the value after one skipped varint.
std::optional<std::pair<std::uint64_t, std::uint64_t>> read_entity_varint_pair(Payload payload);
std::optional<EntityAppearance> parse_entity_appear(Payload payload);
std::optional<BuffHeader> read_buff_header_for_fight(Payload payload, BuffMarker marker);
std::optional<CharacterRecord> read_character_record(Payload payload, RecordOwner owner);
std::optional<std::uint16_t> find_hp_block(Payload payload, std::size_t start);

} // namespace zv
