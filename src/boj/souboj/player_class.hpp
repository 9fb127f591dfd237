#pragma once
// Player classes read from skill ids: the first two digits of a long skill id
// name the class that owns it.

#include "boj/historie/zaznam.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zv {

struct FightContext;

// The class prefix 11..19 of a skill id of eight or more digits, none for the
// ids that name no class (11340028, the 19,000,000..19,009,999 block).
std::optional<std::uint32_t> class_prefix_of_skill(std::uint32_t skill);
// A skill that only players cast, healing skills included (2,010,000..2,019,999).
bool is_class_skill(std::uint32_t skill);
// As is_class_skill, without the short range: what marks an enemy player's skill.
bool is_player_class_skill(std::uint32_t skill);

std::optional<TridaHrace> class_for_prefix(std::uint32_t prefix);
std::optional<TridaHrace> class_for_code(std::uint32_t code);

// PvE: the first class to reach the top score keeps it. PvP: of equal top
// scores the class whose key sorts last wins.
enum class ClassTieRule { FirstReached, LastKey };

// Scores every (skill id, amount) entry with max(amount, 1) for its class;
// without a scoring entry the name's class code decides.
std::optional<TridaHrace> detect_player_class(const std::vector<std::pair<std::uint32_t, std::uint64_t>>& entries,
                                              const std::string& name, const FightContext& context,
                                              ClassTieRule rule);

} // namespace zv
