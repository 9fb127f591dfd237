/*
 * Builds the ranked lists shown under a player: skills with their shares and crit rates, and name
 * lists for healing and shields. Tallies come in as unordered maps, so the rows are sorted with a
 * fixed tie order before being cut to length. The small ratio helpers are shared with the PvP rows
 * and turn a zero divisor or an empty time span into a finite number.
 */
#include "boj/souboj/skill_rows.hpp"

#include "boj/souboj/player_class.hpp"
#include "boj/souboj/saturating.hpp"
#include "boj/zpravy/fight_context.hpp"
#include "boj/zpravy/katalog_dotazy.hpp"

#include <algorithm>

namespace zv {

// Returns a plain fraction: 3 crits out of 12 give 0.25, not 25.
double quotient(std::uint64_t numerator, std::uint64_t divisor)
{
    return ratio_or_zero(static_cast<double>(numerator), static_cast<double>(divisor));
}

// From 1,500 to 4,000 ms gives 2.5 s; 400 ms is raised to 1.0 so that a short burst does not
// inflate the rate.
double span_seconds(const std::optional<std::uint64_t>& first, std::uint64_t last)
{
    if (!first)
        return 1.0;
    return std::max(static_cast<double>(elapsed_ms(last, *first)) / 1000.0, 1.0);
}

std::vector<SkillRadek> build_skill_rows(const std::unordered_map<std::uint32_t, SkillTally>& skills,
                                         std::uint64_t total, const std::optional<TridaHrace>& row_class,
                                         const CatalogLookups& catalogs)
{
    std::vector<SkillRadek> rows;
    rows.reserve(skills.size());
    for (const auto& [id, tally] : skills) {
        SkillRadek row;
        row.id = id;
        row.poskozeni = tally.amount;
        row.zasahu = tally.hits;
        row.krit_pct = quotient(tally.critical_hits, tally.crit_eligible_hits);
        row.podil = quotient(tally.amount, total);
        bool foreign = false;
        // Ids of nine or more digits skip the ownership test and keep their name and icon.
        if (row_class && id <= 99'999'999) {
            const auto prefix = class_prefix_of_skill(id);
            const auto owner = prefix ? class_for_prefix(*prefix) : std::nullopt;
            // An id that belongs to no class is not foreign; a known owner with a different key
            // is.
            foreign = owner && owner->klic != row_class->klic;
        }
        if (!foreign) {
            row.nazev = catalogs.skill_name(id);
            row.ikona = catalogs.skill_icon(id);
        }
        rows.push_back(std::move(row));
    }
    // Ties in id order, so equal skills do not swap places from tick to tick.
    std::sort(rows.begin(), rows.end(), [](const SkillRadek& a, const SkillRadek& b) { return a.id < b.id; });
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SkillRadek& a, const SkillRadek& b) { return a.poskozeni > b.poskozeni; });
    // Cutting after the sort drops the smallest amounts. Shares were computed against the full
    // total, so the kept ones may add up to less than 1.
    if (rows.size() > k_skill_rows_kept)
        rows.resize(k_skill_rows_kept);
    return rows;
}

template <typename Row>
std::vector<Row> ranked_by_amount(const std::unordered_map<std::string, std::uint64_t>& amounts, std::size_t keep)
{
    std::vector<Row> rows;
    rows.reserve(amounts.size());
    // Row is filled by position, so its first member must be the name and its second the amount.
    for (const auto& [name, amount] : amounts)
        rows.push_back(Row{name, amount});
    auto amount_of = [](const Row& r) {
        // Chooses the amount member at compile time: `leceni` where Row has it, otherwise
        // `pohlceno`. A new row type needs one of the two.
        if constexpr (requires { r.leceni; })
            return r.leceni;
        else
            return r.pohlceno;
    };
    std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        if (amount_of(a) != amount_of(b))
            return amount_of(a) > amount_of(b);
        return a.nazev < b.nazev;
    });
    if (rows.size() > keep)
        rows.resize(keep);
    return rows;
}

// The template body is visible in this file alone, so a row type used elsewhere needs its
// instantiation here or the program will not link.
template std::vector<ZdrojLeceni> ranked_by_amount<ZdrojLeceni>(const std::unordered_map<std::string, std::uint64_t>&,
                                                                std::size_t);
template std::vector<PrijemceStitu> ranked_by_amount<PrijemceStitu>(
    const std::unordered_map<std::string, std::uint64_t>&, std::size_t);

} // namespace zv
