#pragma once
// What the user's character wears: every item the inventory messages
// described, which item sits in which slot, and the last 30 changes of the
// worn equipment. Lives in the meter state; nothing of it is saved.

#include "boj/katalogy/staty_vybavy.hpp"
#include "boj/vybava/equipment_view.hpp"
#include "boj/zpravy/payload_reader.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zv {

struct FightContext;

struct EquipmentItem {
    std::uint64_t serial = 0;
    std::uint32_t item_id = 0;
    std::uint8_t level = 0;
    std::uint8_t container = 0; // 11: worn
    std::uint32_t slot = 0;
    std::optional<std::vector<SoulbindStat>> soulbind;

    bool operator==(const EquipmentItem&) const = default;
};

struct EquippedPiece {
    std::uint32_t item_id = 0;
    std::uint8_t level = 0;

    bool operator==(const EquippedPiece&) const = default;
};

using EquippedSnapshot = std::map<std::uint8_t, EquippedPiece>;

inline constexpr std::size_t max_equipment_changes = 30;
// Items and soulbind stats take serials from every inventory message; when
// full the maps start over, keeping what the slots hold.
inline constexpr std::size_t max_equipment_items = 8192;

struct EquipmentTracker {
    std::unordered_map<std::uint64_t, EquippedPiece> items;             // serial -> item id, level
    std::unordered_map<std::uint64_t, std::vector<SoulbindStat>> soulbind; // serial -> last stats read
    std::map<std::uint8_t, std::uint64_t> slots;                        // slot -> serial
    std::vector<EquipmentChange> changes;                               // newest first
    std::uint32_t change_counter = 0;
    bool changed = false;
    std::optional<std::string> shown_name;
    std::optional<std::uint16_t> shown_server;
};

// Every item record of an inventory payload, in payload order.
std::vector<EquipmentItem> read_equipment_items(Payload payload);

void push_equipment_change(EquipmentTracker& tracker, std::uint8_t slot, EquipmentChangeKind kind,
                           std::optional<EquippedPiece> before, std::optional<EquippedPiece> after);

EquippedSnapshot equipped_snapshot(const EquipmentTracker& tracker);

// The equipment stage: messages 4438, 6998, 9046, 36322 and 36578.
void apply_equipment_message(EquipmentTracker& tracker, std::uint16_t code, Payload payload);

EquipmentView build_equipment_view(const EquipmentTracker& tracker);

// The tick while vybava is on: a new own name or server marks the view
// changed; when it was changed the flag is taken and the fresh view returned.
std::optional<EquipmentView> take_equipment_view(EquipmentTracker& tracker, const FightContext& fight);

} // namespace zv
