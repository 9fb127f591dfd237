#pragma once
// The processing thread's private meter state: the feature switches, the
// fight context and the parts of the trackers.

#include "boj/buffy/buff_tracker.hpp"
#include "boj/funkce.hpp"
#include "boj/historie/neulozene_zaznamy.hpp"
#include "boj/meny/currency_part.hpp"
#include "boj/pety/pet_tracker.hpp"
#include "boj/svet/world_part.hpp"
#include "boj/vybava/equipment_tracker.hpp"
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
    // Announced fights whose save failed; they go to the file at a later tick or run.
    UnsavedHistory unsaved_history;
};

} // namespace zv
