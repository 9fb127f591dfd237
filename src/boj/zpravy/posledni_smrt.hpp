/*
 * Plain value types with member-wise equality: a PosledniSmrt owns its list of UtocnikSmrti
 * entries, and the optional fields keep an absent value apart from zero or empty text.
 */
#pragma once
// The recap of the user's last death.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zv {

struct UtocnikSmrti {
    std::optional<std::string> nazev;
    std::optional<std::uint32_t> sablona;
    std::uint64_t poskozeni = 0;
    std::uint32_t zasahu = 0;
    bool posledni = false;
    std::uint64_t pohlceno_stitem = 0;

    friend bool operator==(const UtocnikSmrti&, const UtocnikSmrti&) = default;
};

struct PosledniSmrt {
    std::uint64_t cas_ms = 0;
    std::uint64_t celkem = 0;
    std::uint64_t pohlceno_stitem = 0;
    std::vector<UtocnikSmrti> utocnici;
    std::optional<std::uint32_t> posledni_skill;
    std::optional<std::string> posledni_skill_nazev;

    // The list takes part too, so the same entries in another order compare unequal.
    friend bool operator==(const PosledniSmrt&, const PosledniSmrt&) = default;
};

} // namespace zv
