#pragma once
// The shape of the game-data catalogs: read-only maps from a 32-bit game id to
// a value, and the record values of the pet, item and buff catalogs.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zv {

template <typename V>
using Catalog = std::unordered_map<std::uint32_t, V>;

struct PetKatalog {
    std::string nazev;
    std::optional<std::string> ikona; // bare file name; the pet view picks the folder
    std::optional<std::string> rod;   // pet family

    bool operator==(const PetKatalog&) const = default;
};

struct Predmet {
    std::string nazev;
    std::optional<std::string> ikona;
    std::optional<std::string> skupina; // consumable group

    bool operator==(const Predmet&) const = default;
};

struct BuffKatalog {
    std::string nazev;
    std::optional<std::string> ikona;
    std::optional<std::string> druh;

    bool operator==(const BuffKatalog&) const = default;
};

// One effect (buff) id of a skill that lowers the damage its bearer takes.
struct ProtectiveEffect {
    std::uint32_t skill = 0;
    double pve = 0; // percent
    double pvp = 0; // percent

    bool operator==(const ProtectiveEffect&) const = default;
};

} // namespace zv
