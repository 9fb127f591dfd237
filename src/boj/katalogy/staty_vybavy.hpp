#pragma once
// The readable view of one worn item: enhancement and breakthrough levels,
// and its soulbind stats as labelled value texts.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zv {

struct SoulbindRow {
    std::uint16_t kod = 0;             // stat id
    std::optional<std::string> nazev;  // label; absent for stats without one
    std::string hodnota;               // value text

    bool operator==(const SoulbindRow&) const = default;
};

// Fields in the order (and with the names) of the pages' JSON.
struct EquipmentItemView {
    std::uint8_t slot = 0;
    std::uint32_t predmet = 0;  // item id
    std::uint8_t uroven = 0;    // level
    std::uint8_t vylepseni = 0; // enhancement: the level up to 15
    std::uint8_t prekroceni = 0; // breakthrough: the level above 15
    std::vector<SoulbindRow> soulbind;

    bool operator==(const EquipmentItemView&) const = default;
};

// (stat id, raw value)
using SoulbindStat = std::pair<std::uint16_t, std::uint32_t>;

EquipmentItemView equipment_stat_text(std::uint8_t slot, std::uint32_t item_id, std::uint8_t level,
                                      std::span<const SoulbindStat> stats);

} // namespace zv
