#pragma once
// One row of the buffs view the processing thread publishes (`boj-buffy`,
// `boj_buffy`); the view itself is a list of rows.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zv {

struct BuffViewRow {
    std::string klic;
    std::optional<std::string> nazev;
    std::optional<std::string> ikona;
    std::optional<std::string> druh;
    // "lektvar", "svitek", "jidlo" or "predmet".
    std::optional<std::string> skupina;
    std::uint64_t zbyva_ms = 0;
    std::uint64_t konec_ms = 0;
    std::uint64_t trvani_ms = 0;
    std::uint32_t id = 0;
    bool vlastni = false;
    bool odhad = false;
    bool pasivni = false;

    bool operator==(const BuffViewRow&) const = default;
};

using BuffView = std::vector<BuffViewRow>;

} // namespace zv
