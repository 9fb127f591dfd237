#pragma once
// The processing thread's private meter state: the feature switches, the
// fight context and the parts of the trackers.

#include "boj/funkce.hpp"
#include "boj/zpravy/fight_context.hpp"
#include "boj/zpracovani/processing_part.hpp"

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace zv {

struct UserPosition {
    std::uint64_t time = 0;
    float x = 0;
    float y = 0;
    float z = 0;
};

// Stand-ins until the trackers' own types join here.
struct WorldPart {};
struct CurrencyPart {};
struct PetTracker {};
struct EquipmentTracker {};
struct BuffTracker {};

struct MeterState {
    Funkce funkce;
    FightContext fight;
    std::optional<UserPosition> position;
    std::unordered_map<std::uint64_t, std::uint32_t> boss_entities; // entity -> NPC id
    WorldPart world;
    CurrencyPart currencies;
    PetTracker pets;
    EquipmentTracker equipment;
    BuffTracker buffs;
    ProcessingPart processing;
};

} // namespace zv
