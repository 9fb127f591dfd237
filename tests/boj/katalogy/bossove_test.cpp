/*
 * Checks how a boss name is found for a template id, first in small catalogs built by the tests
 * and then in the compiled-in table. The group lookup tries the id itself and then steps down by
 * 10,000 inside its block of 100,000, while the lookup by template does so only when its flag is
 * true. A query that passes no catalog is answered from the compiled-in table.
 */
#include "boj/katalogy/bossove.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace zv {
namespace {

using Name = std::optional<std::string_view>;

// Each case lists one template in the catalog and asks for another: shows
// exactly which variants the group lookup tries.
TEST(BossNameInTemplateGroup, TriesLowerVariantsWithinTheBlock)
{
    struct Case {
        std::uint32_t asked;
        std::uint32_t listed;
        bool found;
    };
    // The last four digits stay the same while the ten-thousands digit counts down to zero:
    // 2,345,678 tries 2,335,678, 2,325,678, 2,315,678 and 2,305,678, then stops. 25,000 ends at
    // 5,000, and 9,999 has only itself to try. Near the 32-bit limit, 4,294,967,295 ends at
    // 4,294,907,295.
    const Case cases[] = {
        {2'345'678, 2'345'678, true},
        {2'345'678, 2'335'678, true},
        {2'345'678, 2'325'678, true},
        {2'345'678, 2'315'678, true},
        {2'345'678, 2'305'678, true},
        {2'345'678, 2'295'678, false}, // another block
        {2'345'678, 2'355'678, false}, // variants only go down
        {2'345'678, 2'345'679, false},
        {2'345'678, 2'345'000, false},
        {2'300'123, 2'300'123, true},
        {2'300'123, 2'290'123, false},
        {2'399'999, 2'309'999, true},
        {25'000, 15'000, true},
        {25'000, 5'000, true},
        {5'000, 5'000, true},
        {9'999, 0, false},
        {4'294'967'295u, 4'294'907'295u, true},
        {4'294'967'295u, 4'294'897'295u, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked << " with " << c.listed << " listed");
        const Catalog<std::string> npc{{c.listed, "Boss"}};
        EXPECT_EQ(boss_name_in_template_group(c.asked, npc), c.found ? Name("Boss") : std::nullopt);
        EXPECT_EQ(boss_name_for_template(c.asked, true, npc), c.found ? Name("Boss") : std::nullopt);
        // With the flag false only the asked id itself counts, so a listed variant must not
        // answer.
        EXPECT_EQ(boss_name_for_template(c.asked, false, npc),
                  c.asked == c.listed ? Name("Boss") : std::nullopt);
    }
}

TEST(BossNameInTemplateGroup, ExactIdThenNearestVariantWins)
{
    const Catalog<std::string> npc{
        {2'390'000, "Exact"}, {2'380'000, "Near"}, {2'370'000, "Far"},
        {2'385'000, "Near"}, {2'375'000, "Far"},
    };
    EXPECT_EQ(boss_name_in_template_group(2'390'000, npc), Name("Exact"));
    // 2,395,000 is not listed, so the search moves to 2,385,000 and stops there before it reaches
    // 2,375,000.
    EXPECT_EQ(boss_name_in_template_group(2'395'000, npc), Name("Near"));
    EXPECT_EQ(boss_name_for_template(2'395'000, false, npc), std::nullopt);

    // The answer is the catalog's own text, valid for as long as the catalog.
    EXPECT_EQ(boss_name_for_template(2'390'000, false, npc)->data(), npc.at(2'390'000).data());
}

TEST(BossNameForTemplate, EmptyCatalogNamesNoBoss)
{
    const Catalog<std::string> empty;
    for (std::uint32_t id : {0u, 25'000u, 2'100'003u, 4'294'967'295u}) {
        EXPECT_EQ(boss_name_for_template(id, false, empty), std::nullopt);
        EXPECT_EQ(boss_name_for_template(id, true, empty), std::nullopt);
    }
}

TEST(BossNameForTemplate, WithTheCompiledInTable)
{
    EXPECT_EQ(boss_name_for_template(2'100'003, false), Name("Neikel of the East"));
    EXPECT_EQ(boss_name_for_template(2'100'003, true), Name("Neikel of the East"));
    EXPECT_EQ(boss_name_in_template_group(2'100'003), Name("Neikel of the East"));
}

} // namespace
} // namespace zv
