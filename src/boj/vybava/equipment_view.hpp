#pragma once
// The equipment view the processing thread publishes (`boj-vybava`, `boj_vybava`).

#include "boj/katalogy/staty_vybavy.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zv {

enum class EquipmentChangeKind : std::uint8_t {
    Vymena = 0,
    Nasazeno = 1,
    Sundano = 2,
    Vylepseno = 3,
    Snizeno = 4,
    Nevyslo = 5,
    Soulbind = 6,
};

struct EquipmentChange {
    std::uint32_t cislo = 0;
    std::uint8_t slot = 0;
    EquipmentChangeKind druh = EquipmentChangeKind::Vymena;
    std::optional<EquipmentItemView> z;
    std::optional<EquipmentItemView> na;

    bool operator==(const EquipmentChange&) const = default;
};

struct EquipmentView {
    std::optional<std::string> postava;
    std::optional<std::uint16_t> server;
    // Ascending slot order.
    std::vector<EquipmentItemView> sloty;
    // Newest first, at most 30.
    std::vector<EquipmentChange> zmeny;
    // The tracker's change counter.
    std::uint32_t cislo = 0;
};

} // namespace zv
