/*
 * Plain values that own their data and hold no reference to the tracker, so a view stays valid
 * while the tracker moves on.
 */
#pragma once
// The pets view the processing thread publishes (`boj-pety`, `boj_pety`).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zv {

struct PetEntry {
    std::uint32_t id = 0;
    std::optional<std::string> nazev;
    std::optional<std::string> ikona;
    std::optional<std::string> rod;
    // Empty while the collection is unknown; 0 means known but not owned.
    std::optional<std::uint8_t> level;
    std::uint32_t souly = 0;
    // This and `do_max` are set only for a known level below the top.
    std::optional<std::uint32_t> prah;
    std::optional<std::uint32_t> do_max;
};

struct PetShopEntry {
    PetEntry pet;
    std::optional<std::uint32_t> nakupu;
};

struct PetNearby {
    PetEntry pet;
    std::uint32_t monster = 0;
};

struct PetView {
    std::vector<PetShopEntry> obchod;
    std::uint32_t obchod_cislo = 0;
    bool znama = false;
    bool z_pameti = false;
    std::optional<std::uint32_t> mapa;
    bool abyss = false;
    std::vector<PetNearby> okoli;
    std::vector<PetEntry> posledni;
    std::vector<PetEntry> chybi;
    std::vector<PetEntry> ne_max;
    std::uint64_t mam = 0;
    std::uint64_t na_max = 0;
    std::uint64_t sbirka_celkem = 0;
};

} // namespace zv
