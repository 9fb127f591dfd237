/*
 * Compares the lookups built on the real catalogs with the name tables they come from: a listed id
 * gives its exact name, and id 0 gives none.
 */
#include "boj/svet/world_lookups.hpp"

#include "boj/katalogy/bossove.hpp"
#include "boj/katalogy/pristup.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(CatalogWorldLookups, ExactBossNamesAndItemNames)
{
    const WorldLookups& lookups = catalog_world_lookups();
    const auto& npcs = load_npc_name_table();
    ASSERT_FALSE(npcs.empty());
    for (const auto& [id, name] : npcs) {
        EXPECT_EQ(lookups.boss_name_by_npc_id(id), name);
        // A variant that only the template-group rule would name is no boss here.
        const std::uint32_t variant = id + 10'000;
        // The variant has to be unlisted and in the same group of 100,000: 2,000,001 gives
        // 2,010,001, both in group 20, while 2,095,000 would move to group 21 and is skipped.
        if (!npcs.contains(variant) && variant / 100'000 == id / 100'000) {
            EXPECT_TRUE(boss_name_in_template_group(variant));
            EXPECT_FALSE(lookups.boss_name_by_npc_id(variant));
        }
    }
    EXPECT_FALSE(lookups.boss_name_by_npc_id(0));

    const auto& items = load_item_name_table();
    ASSERT_FALSE(items.empty());
    const auto& [item, item_name] = *items.begin();
    EXPECT_EQ(lookups.item_name(item), item_name);
    EXPECT_FALSE(lookups.item_name(0));
}

} // namespace
} // namespace zv
