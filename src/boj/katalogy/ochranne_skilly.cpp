/*
 * Reads a list of skills, each with its effect ids, and turns it round into a table keyed by
 * effect id. read_skill_list checks the outer object and hands each element to read_skill;
 * parse_protective_skill_table then spreads the skills over their effects. The table is filled
 * only after the whole text has been read, so an error anywhere gives an empty table, not a
 * partial one.
 */
#include "boj/katalogy/ochranne_skilly.hpp"

#include "boj/katalogy/json_kurzor.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zv {
namespace {

struct Skill {
    std::uint32_t skill = 0;
    double pve = 0;
    double pvp = 0;
    std::vector<std::uint32_t> efekty;
};

Error parse_error(std::string message)
{
    return Error::from_literal(ErrorKind::Parse, message);
}

Result<Skill> read_skill(JsonCursor& cursor)
{
    if (auto r = expect_json(cursor, JsonKind::BeginObject); !r)
        return r.error();
    Skill skill;
    // The branches below go by position: 0 is the id, 3 the list, and 1 and 2 share the number
    // branch. Reordering the names means changing those tests.
    static constexpr std::array<std::string_view, 4> fields{"skill", "pve", "pvp", "efekty"};
    std::array<bool, 4> seen{};
    for (;;) {
        auto next = next_json_field(cursor, fields, seen);
        if (!next)
            return next.error();
        if (!next.value())
            break;
        const std::size_t field = *next.value();
        if (field == 0) {
            auto id = read_json_u32(cursor);
            if (!id)
                return id.error();
            skill.skill = id.value();
        } else if (field == 3) {
            auto ids = read_json_u32_list(cursor);
            if (!ids)
                return ids.error();
            skill.efekty = std::move(ids).value();
        } else {
            // Whole and fractional forms are both accepted: 20 and 20.0 give the same percentage.
            auto percent = read_json_number(cursor);
            if (!percent)
                return percent.error();
            (field == 1 ? skill.pve : skill.pvp) = percent.value();
        }
    }
    // The numbers start at 0, so without the marks a missing pve would pass for a real 0 percent.
    for (bool s : seen)
        if (!s)
            return parse_error("a skill lacks one of skill, pve, pvp, efekty");
    return skill;
}

Result<std::vector<Skill>> read_skill_list(std::string_view text)
{
    auto opened = JsonCursor::open(text);
    if (!opened)
        return opened.error();
    JsonCursor& cursor = opened.value();
    if (auto r = expect_json(cursor, JsonKind::BeginObject); !r)
        return r.error();
    // Stays empty until the member is met, which tells a missing list from an empty one.
    std::optional<std::vector<Skill>> skills;
    static constexpr std::array<std::string_view, 1> fields{"skilly"};
    std::array<bool, 1> seen{};
    for (;;) {
        auto next = next_json_field(cursor, fields, seen);
        if (!next)
            return next.error();
        if (!next.value())
            break;
        auto list = read_json_array<Skill>(cursor, read_skill);
        if (!list)
            return list.error();
        skills = std::move(list).value();
    }
    if (!skills)
        return parse_error("missing field skilly");
    return std::move(*skills);
}

} // namespace

Catalog<ProtectiveEffect> parse_protective_skill_table(std::string_view text)
{
    auto skills = read_skill_list(text);
    if (!skills)
        return {};
    Catalog<ProtectiveEffect> table;
    // A skill with effects 1 and 2 gives two entries with equal values, and one with no effects
    // gives none. An effect listed by several skills keeps the last one's values.
    for (const Skill& s : skills.value())
        for (std::uint32_t effect : s.efekty)
            table.insert_or_assign(effect, ProtectiveEffect{s.skill, s.pve, s.pvp});
    return table;
}

} // namespace zv
