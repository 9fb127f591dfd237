#pragma once
// Skill lists of the player rows and the ordering of (name, amount) lists.

#include "boj/historie/zaznam.hpp"
#include "boj/souboj/tally_types.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zv {

class CatalogLookups;

inline constexpr std::size_t k_skill_rows_kept = 40;

// Rows sorted by amount descending and cut to 40. With a row class given, a
// skill of another class keeps its numbers but loses its name and icon.
std::vector<SkillRadek> build_skill_rows(const std::unordered_map<std::uint32_t, SkillTally>& skills,
                                         std::uint64_t total, const std::optional<TridaHrace>& row_class,
                                         const CatalogLookups& catalogs);

// Amount descending, equal amounts by name in byte order; the first `keep`.
template <typename Row>
std::vector<Row> ranked_by_amount(const std::unordered_map<std::string, std::uint64_t>& amounts, std::size_t keep);

double quotient(std::uint64_t numerator, std::uint64_t divisor);
// max((last - first) / 1000, 1) seconds; 1 without a first time.
double span_seconds(const std::optional<std::uint64_t>& first, std::uint64_t last);

} // namespace zv
