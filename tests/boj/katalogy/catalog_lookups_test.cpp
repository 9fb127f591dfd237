/*
 * Asks the lookup interface for ids taken from the compiled-in tables and expects the same rows
 * that the load functions return.
 */
#include "boj/katalogy/catalog_lookups.hpp"

#include "boj/katalogy/pristup.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(CompiledCatalogLookups, AnswerFromTheEmbeddedTables)
{
    const CatalogLookups& lookups = compiled_catalog_lookups();
    const auto& protective = load_protective_skill_table();
    // The first row is read next, and begin() of an empty table must not be dereferenced.
    ASSERT_FALSE(protective.empty());
    const auto& [effect, entry] = *protective.begin();
    const auto answer = lookups.protective_skill(effect);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->skill_id, entry.skill);
    EXPECT_EQ(answer->pve_percent, entry.pve);
    EXPECT_EQ(answer->pvp_percent, entry.pvp);
    EXPECT_FALSE(lookups.protective_skill(0));

    const auto& npcs = load_npc_name_table();
    ASSERT_FALSE(npcs.empty());
    const auto& [npc, name] = *npcs.begin();
    // Both calls ask for an id that is itself listed, so no lower variant is needed.
    EXPECT_EQ(lookups.boss_name_for_template(npc, 0), name);
    EXPECT_EQ(lookups.boss_name_in_template_group(npc), name);

    // The id that is never named.
    EXPECT_FALSE(lookups.skill_name(11'340'028));
    EXPECT_FALSE(lookups.skill_icon(11'340'028));
}

} // namespace
} // namespace zv
