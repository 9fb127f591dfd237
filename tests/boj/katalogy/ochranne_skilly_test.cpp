/*
 * Checks the reader that turns a list of skills, each with its own list of effect ids, into one
 * table keyed by effect id. A row carries the skill id and the pve and pvp values of its skill.
 * When an effect id is listed again the later skill replaces the earlier one, and a single fault
 * in the text empties the table.
 */
#include "boj/katalogy/ochranne_skilly.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zv {
namespace {

TEST(ProtectiveSkillTable, FlattensSkillsByEffectIdLastOneWins)
{
    // The second skill gives efekty before its other fields, so its rows can be completed only
    // after the rest of the skill has been read. Unknown members are skipped, whether they hold
    // text, a number, null or an object.
    Catalog<ProtectiveEffect> table = parse_protective_skill_table(R"({
        "zdroj": "somewhere", "vynechano": {"not": ["a", "text"]},
        "skilly": [
            {"skill": 18190000, "nazev": "Undefeated Mantra", "trida": "Chanter", "pozn": null, "url": 5,
             "pve": 20, "pvp": 10, "efekty": [181900211, 181900311]},
            {"efekty": [181900311, 42, 42], "pvp": 6.25, "pve": 12.5, "skill": 11710000},
            {"skill": 1, "pve": 1, "pvp": 1, "efekty": []}
        ]
    })");
    // 181900311 is listed by two skills and ends with the values of the later one. The repeated 42
    // gives one row, and the skill without effects gives none.
    EXPECT_EQ(table, (Catalog<ProtectiveEffect>{
                         {181'900'211u, {18'190'000u, 20.0, 10.0}},
                         {181'900'311u, {11'710'000u, 12.5, 6.25}},
                         {42u, {11'710'000u, 12.5, 6.25}},
                     }));
    EXPECT_EQ(table.count(18'190'000u), 0u);
}

TEST(ProtectiveSkillTable, AnyFaultEmptiesTheTable)
{
    // Where this valid skill stands before the fault, a table with one row would show that earlier
    // skills were kept.
    const std::string good = R"({"skill": 1, "pve": 20, "pvp": 10, "efekty": [100]})";
    struct Case {
        const char* label;
        std::string text;
    };
    const Case cases[] = {
        {"no skilly", R"({"zdroj": "x"})"},
        {"skilly twice", "{\"skilly\": [" + good + "], \"skilly\": [" + good + "]}"},
        {"skilly not an array", R"({"skilly": {"skill": 1}})"},
        {"skilly null", R"({"skilly": null})"},
        {"a skill not an object", "{\"skilly\": [" + good + ", 5]}"},
        {"effect -1", "{\"skilly\": [" + good + R"(, {"skill": 2, "pve": 1, "pvp": 1, "efekty": [7, -1]}]})"},
        {"effect 1.5", "{\"skilly\": [" + good + R"(, {"skill": 2, "pve": 1, "pvp": 1, "efekty": [1.5]}]})"},
        {"effect too big", "{\"skilly\": [" + good + R"(, {"skill": 2, "pve": 1, "pvp": 1, "efekty": [4294967296]}]})"},
        {"skill id negative", "{\"skilly\": [" + good + R"(, {"skill": -2, "pve": 1, "pvp": 1, "efekty": []}]})"},
        {"pve a string", "{\"skilly\": [" + good + R"(, {"skill": 2, "pve": "20", "pvp": 1, "efekty": []}]})"},
        {"pvp null", "{\"skilly\": [" + good + R"(, {"skill": 2, "pve": 1, "pvp": null, "efekty": []}]})"},
        {"skill missing", "{\"skilly\": [" + good + R"(, {"pve": 1, "pvp": 1, "efekty": []}]})"},
        {"pve missing", "{\"skilly\": [" + good + R"(, {"skill": 2, "pvp": 1, "efekty": []}]})"},
        {"pvp missing", "{\"skilly\": [" + good + R"(, {"skill": 2, "pve": 1, "efekty": []}]})"},
        {"efekty missing", "{\"skilly\": [" + good + R"(, {"skill": 2, "pve": 1, "pvp": 1}]})"},
        {"pve twice", "{\"skilly\": [" + good + R"(, {"skill": 2, "pve": 1, "pve": 1, "pvp": 1, "efekty": []}]})"},
        {"text after the object", "{\"skilly\": [" + good + "]} []"},
        {"a list at the top", "[" + good + "]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(parse_protective_skill_table(c.text).empty());
    }
    // The valid skill alone loads as one row, so the empty results above come from the added
    // faults.
    EXPECT_EQ(parse_protective_skill_table("{\"skilly\": [" + good + "]}  \n").size(), 1u);
    // An empty list also gives an empty table, so a caller cannot tell it from a fault by the
    // table alone.
    EXPECT_TRUE(parse_protective_skill_table(R"({"skilly": []})").empty());
}

} // namespace
} // namespace zv
