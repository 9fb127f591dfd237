/*
 * Checks what the load functions return for the catalogs compiled into the program. Some catalogs
 * are tested by sample rows, while the buff and protective skill catalogs are compared as a whole,
 * so a row added to either of these makes a test fail. The load functions hand out references to
 * shared tables, and concurrent callers must be given the same address.
 */
#include "boj/katalogy/pristup.hpp"
#include "podpora/start_gate.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <tuple>
#include <vector>

namespace zv {
namespace {

// The compiled-in texts hold these rows (complete texts dropped in at build
// time hold them too).
TEST(EmbeddedCatalogs, HoldTheKnownRows)
{
    // catalog is a reference, so a row points at the shared table instead of copying it.
    struct NameRow {
        const Catalog<std::string>& catalog;
        std::uint32_t id;
        const char* text;
    };
    const NameRow names[] = {
        {load_skill_icon_table(), 3'000'017, "Icon_Item_Usable_Godstone_WP_r_011.webp"},
        {load_skill_icon_table(), 11'010'000, "ICON_GL_SKILL_001.webp"},
        {load_effect_name_table(), 100'000, "Spirit attacks"},
        {load_effect_name_table(), 3'000'017, "Theostone: Fire damage"},
        {load_effect_name_table(), 16'000'000, "Spirit skills"},
        {load_skill_name_table(), 11'010'000, "Rending Blow"},
        {load_skill_name_table(), 11'340'000, "Lifestealing Blade"},
        {load_npc_name_table(), 2'100'003, "Neikel of the East"},
        {load_item_name_table(), 503'700'000, "Daeva's Campaign Supply Chest"},
    };
    for (const auto& row : names) {
        SCOPED_TRACE(row.id);
        auto it = row.catalog.find(row.id);
        // Stops the test when the id is missing, because it->second on end() is undefined.
        ASSERT_NE(it, row.catalog.end());
        EXPECT_EQ(it->second, row.text);
    }

    EXPECT_EQ(load_pet_catalog().at(1001),
              (PetKatalog{"Black Dragon", "UT_Vehicle_Portrait_BlackDragon_01.webp", "Special"}));
    EXPECT_EQ(load_item_catalog().at(510'116'005),
              (Predmet{"Wind Serum", "Icon_Item_Usable_Potion_FP_Instant_A_001.webp", "Lektvary"}));
    EXPECT_EQ(load_summon_pet_table().at(2'000'925), std::vector<std::uint32_t>{1136});
    EXPECT_EQ(load_pet_item_table().at(534'760'001), 1002u);
}

TEST(EmbeddedCatalogs, BuffCatalogIsTheEightRows)
{
    // The order of the rows written here does not matter to the comparison, but a missing, extra
    // or changed row does.
    const Catalog<BuffKatalog> expected{
        {20'112'011, {"Mana Potion", "Icon_Item_Usable_Potion_MP_Dot_A_001.webp", "Buff"}},
        {21'604'011, {"Fruit Salad", "Icon_Item_Usable_Food_Craft_A_c_025.webp", "Buff"}},
        {21'607'011, {"Steamed Cypri", "Icon_Item_Usable_Food_Craft_A_r_013.webp", "Buff"}},
        {22'101'031, {"Speed Scroll", "Icon_Item_Usable_Scroll_MoveSpeed_A_001.webp", "Buff"}},
        {22'101'041, {"Superior Speed Scroll", "Icon_Item_Usable_Scroll_MoveSpeed_A_002.webp", "Buff"}},
        {22'101'051, {"Courage Scroll", "Icon_Item_Usable_Scroll_AttackSpeed_A_001.webp", "Buff"}},
        {22'104'011, {"Battle Enhance Scroll", "Icon_Item_Usable_Scroll_SkillDamage_A_001.webp", "Buff"}},
        {22'104'021, {"Benediction Scroll", "Icon_Item_Usable_Scroll_MaxHPMPRatio_A_001.webp", "Buff"}},
    };
    EXPECT_EQ(load_buff_catalog(), expected);
}

TEST(EmbeddedCatalogs, ProtectiveSkillTableIsTheTwelveSkills)
{
    // (skill, pve, pvp, effect ids)
    const std::tuple<std::uint32_t, double, double, std::vector<std::uint32_t>> skills[] = {
        {18'190'000, 20, 10, {181'900'211, 181'900'311, 181'900'411}},
        {17'410'000, 20, 10, {174'100'011, 174'100'111, 174'100'211, 174'100'311, 174'100'411}},
        {17'420'000, 20, 10, {174'200'101, 174'200'201, 174'200'301, 174'200'401}},
        {11'710'000, 10, 5, {117'100'001}},
        {11'380'000, 50, 25, {113'800'301, 113'800'401}},
        {12'350'000, 20, 10, {123'500'001, 123'500'201, 123'500'301, 123'500'401, 123'500'501}},
        {12'800'000, 20, 10, {128'000'012}},
        {12'190'000, 30, 15, {121'900'301, 121'900'401}},
        {14'350'000, 20, 10, {143'500'001, 143'500'101, 143'500'201, 143'500'301, 143'500'401}},
        {15'160'000, 10, 5, {151'600'001, 151'600'101, 151'600'201, 151'600'301, 151'600'401}},
        {15'230'000, 20, 10, {152'300'101, 152'300'201, 152'300'301, 152'300'401}},
        {16'190'000, 20, 10, {161'900'002, 161'900'003, 161'900'004}},
    };
    // Turns each skill into one row per effect id, which is the shape of the loaded table:
    // 18,190,000 with its three ids becomes three rows with the same values.
    Catalog<ProtectiveEffect> expected;
    for (const auto& [skill, pve, pvp, effects] : skills)
        for (std::uint32_t effect : effects)
            expected.emplace(effect, ProtectiveEffect{skill, pve, pvp});
    // emplace keeps the first row for a repeated id, so an id typed twice in the list above would
    // leave fewer than 40 rows and be noticed here.
    ASSERT_EQ(expected.size(), 40u);

    const Catalog<ProtectiveEffect>& table = load_protective_skill_table();
    EXPECT_EQ(table, expected);
    EXPECT_EQ(table.at(181'900'311), (ProtectiveEffect{18'190'000, 20, 10}));
    // An id close to the listed 181,900,211 finds nothing, because the table is matched by exact
    // effect id. A skill id is no key either.
    EXPECT_EQ(table.count(181'900'200), 0u);
    EXPECT_EQ(table.count(18'190'000), 0u);
}

TEST(EmbeddedCatalogs, UnlistedIdsFindNothing)
{
    // 0 and the largest 32-bit value are ordinary keys that are simply absent, so a caller needs
    // no range check before a lookup.
    EXPECT_EQ(load_skill_name_table().count(0), 0u);
    EXPECT_EQ(load_pet_catalog().count(4'294'967'295u), 0u);
    EXPECT_EQ(load_npc_name_table().count(1), 0u);
}

TEST(EmbeddedCatalogs, ConcurrentFirstCallsGetTheSameTable)
{
    // One number sizes the gate, the result vector and the thread loop, and the three must agree.
    constexpr int callers = 8;
    test::StartGate start(callers);
    std::vector<const Catalog<std::string>*> seen(callers);
    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            seen[i] = &load_item_name_table();
        });
    for (auto& t : threads)
        t.join();
    // The main thread asks again after the joins and must get that same address, so a later call
    // does not build a second table.
    for (const auto* p : seen)
        EXPECT_EQ(p, &load_item_name_table());
    // Equal pointers to an empty catalog would pass the loop above, so the content is checked too.
    EXPECT_FALSE(seen[0]->empty());
}

} // namespace
} // namespace zv
