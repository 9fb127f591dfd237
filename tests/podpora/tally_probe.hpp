#pragma once
// Reads back what the tallies booked, so decoder tests can tell which hit a
// message became by its effects on the fight.

#include "boj/ramec/game_message.hpp"
#include "boj/zpravy/fight_context.hpp"
#include "boj/zpravy/hit_event.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zv::test {

// Every tally, recent hit, logged hit and PvP row as one text, in a fixed order.
std::string booked_effects(const FightContext& context);

// Contexts in which each field of a hit from `source` on `target` leaves a
// trace: one where the source is the user's character hitting a strong
// monster, one where the target is the user's character during a fight.
std::vector<FightContext> hit_probes(std::uint64_t source, std::uint64_t target, std::uint64_t now);

// Decodes the message in every probe and applies the expected hit (or none)
// to a copy: the two must book the same, and an expected hit must book something.
::testing::AssertionResult books_as(const std::vector<FightContext>& probes, const GameMessage& message,
                                    const std::optional<HitEvent>& expected, std::uint64_t now);

} // namespace zv::test
