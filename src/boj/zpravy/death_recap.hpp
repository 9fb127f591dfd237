#pragma once
// The recap of who hit the user's character in the last ten seconds before its death.

#include "boj/zpravy/fight_context.hpp"

#include <cstdint>

namespace zv {

inline constexpr std::uint64_t k_death_recap_window_ms = 10'000;

struct AttackerTotals {
    std::uint64_t attacker = 0;
    std::uint64_t damage = 0;
    std::uint32_t hits = 0;
    std::uint64_t absorbed = 0;
};

void build_death_recap(FightContext& context, std::uint64_t now);
UtocnikSmrti next_death_attacker_row(const FightContext& context, const AttackerTotals& totals, std::uint64_t killer);

} // namespace zv
