/*
 * Works out a player's class from the skills they used. A skill id is reduced to a two-digit
 * prefix 11..19, and prefix - 11 indexes both the class table and the score array. The detection
 * adds up amounts per prefix, picks a winner by the tie rule, and turns to the class code stored
 * for the name when no entry scored. Codes are translated to prefixes first, so both routes end in
 * the same table lookup.
 */
#include "boj/souboj/player_class.hpp"

#include "boj/zpravy/fight_context.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace zv {
namespace {

constexpr std::uint32_t k_unnamed_skill = 11'340'028;

struct ClassEntry {
    std::string_view klic;
    std::string_view nazev;
    std::string_view ikona;
};

// Indexed by prefix - 11.
constexpr std::array<ClassEntry, 9> k_classes{{
    {"gladiator", "Gladiator", "/ikony-trid/UT_Class_Gladiator_Large.webp"},
    {"templar", "Templar", "/ikony-trid/UT_Class_Templar_Large.webp"},
    {"assassin", "Assassin", "/ikony-trid/UT_Class_Assassin_Large.webp"},
    {"ranger", "Ranger", "/ikony-trid/UT_Class_Ranger_Large.webp"},
    {"sorcerer", "Sorcerer", "/ikony-trid/UT_Class_Sorcerer_Large.webp"},
    {"spiritmaster", "Spiritmaster", "/ikony-trid/UT_Class_Elementalist_Large.webp"},
    {"cleric", "Cleric", "/ikony-trid/UT_Class_Cleric_Large.webp"},
    {"chanter", "Chanter", "/ikony-trid/UT_Class_Chanter_Large.webp"},
    {"brawler", "Brawler", "/ikony-trid/UT_Class_Fighter_Large.webp"},
}};

// Class codes 5..36 in groups of four; brawler has none.
constexpr std::array<std::uint32_t, 8> k_code_prefixes{11, 12, 14, 13, 16, 15, 17, 18};

// Drops trailing digits until at most `count` are left; a shorter value comes back unchanged. For
// count 8, 123'456'789 becomes 12'345'678. The limit is 64-bit because ten to the tenth does not
// fit in 32 bits.
std::uint32_t leading_digits(std::uint32_t value, int count)
{
    std::uint64_t limit = 1;
    for (int i = 0; i < count; ++i)
        limit *= 10;
    std::uint32_t v = value;
    while (v >= limit)
        v /= 10;
    return v;
}

} // namespace

std::optional<std::uint32_t> class_prefix_of_skill(std::uint32_t skill)
{
    // Below eight digits the leading pair means nothing here: 1'100'000 must not pass as prefix
    // 11.
    if (skill == k_unnamed_skill || skill < 10'000'000)
        return std::nullopt;
    // Longer ids are cut to eight digits so that the block check covers them too: 190'012'345
    // becomes 19'001'234 and is rejected.
    const std::uint32_t p8 = leading_digits(skill, 8);
    if (p8 >= 19'000'000 && p8 <= 19'009'999)
        return std::nullopt;
    const std::uint32_t p2 = leading_digits(skill, 2);
    if (p2 < 11 || p2 > 19)
        return std::nullopt;
    return p2;
}

bool is_class_skill(std::uint32_t skill)
{
    // The unnamed skill also takes this branch and fails the short range, so it counts as no class
    // skill.
    if (skill == k_unnamed_skill || skill < 10'000'000)
        return skill >= 2'010'000 && skill <= 2'019'999;
    return class_prefix_of_skill(skill).has_value();
}

bool is_player_class_skill(std::uint32_t skill) { return class_prefix_of_skill(skill).has_value(); }

std::optional<TridaHrace> class_for_prefix(std::uint32_t prefix)
{
    if (prefix < 11 || prefix > 19)
        return std::nullopt;
    const ClassEntry& c = k_classes[prefix - 11];
    return TridaHrace{std::string(c.klic), std::string(c.nazev), std::string(c.ikona)};
}

std::optional<TridaHrace> class_for_code(std::uint32_t code)
{
    if (code < 5 || code > 36)
        return std::nullopt;
    // Codes 5..8 give index 0 and prefix 11, 13..16 give index 2 and prefix 14, and 36 gives index
    // 7 and prefix 18.
    return class_for_prefix(k_code_prefixes[(code - 5) / 4]);
}

std::optional<TridaHrace> detect_player_class(const std::vector<std::pair<std::uint32_t, std::uint64_t>>& entries,
                                              const std::string& name, const FightContext& context,
                                              ClassTieRule rule)
{
    std::array<std::uint64_t, 9> scores{};
    std::optional<std::uint32_t> best;
    std::uint64_t best_score = 0;
    for (const auto& [skill, amount] : entries) {
        const auto prefix = class_prefix_of_skill(skill);
        if (!prefix)
            continue;
        auto& score = scores[*prefix - 11];
        // A zero amount still adds 1, so a score of 0 means the class was not seen at all; the
        // LastKey loop relies on that.
        const std::uint64_t add = std::max<std::uint64_t>(amount, 1);
        score = score > UINT64_MAX - add ? UINT64_MAX : score + add;
        // The running best changes on a strictly higher score, so the order of the entries decides
        // ties.
        if (rule == ClassTieRule::FirstReached && (!best || score > best_score)) {
            best = *prefix;
            best_score = score;
        }
    }
    if (rule == ClassTieRule::LastKey) {
        // Runs on the finished sums, so the entry order has no influence. With gladiator and
        // templar both at 500, templar wins because its key sorts later.
        for (std::uint32_t i = 0; i < scores.size(); ++i) {
            if (scores[i] == 0)
                continue;
            const std::uint32_t prefix = i + 11;
            if (!best || scores[i] > best_score ||
                (scores[i] == best_score && k_classes[i].klic > k_classes[*best - 11].klic)) {
                best = prefix;
                best_score = scores[i];
            }
        }
    }
    if (best)
        return class_for_prefix(*best);
    auto code = context.class_codes.find(name);
    if (code == context.class_codes.end())
        return std::nullopt;
    return class_for_code(code->second);
}

} // namespace zv
