/*
 * Checks how an item's level and its soulbind stats become display text through one call,
 * equipment_stat_text. The level is split into an enhancement part capped at 15 and a breakthrough
 * part holding the rest, while the stats turn into rows of number, optional label and formatted
 * value. Rows are compared as wholes, so a label or text attached to the wrong stat shows up too.
 */
#include "boj/katalogy/staty_vybavy.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zv {
namespace {

TEST(EquipmentStatText, LabelsAndValueTexts)
{
    struct Case {
        std::uint16_t stat;
        std::uint32_t value;
        std::optional<std::string> label;
        std::string text;
    };
    // Stats 28 and 282 hold hundredths of a percent, and the text drops trailing zeros: 1'250
    // gives "12.5%", while 1'200 leaves no decimal point. The zero in front of a small rest must
    // stay, since 5 is "0.05%" and not "0.5%". A stat without a label still gets a row, with the
    // plain number as text.
    const Case cases[] = {
        {28, 1'250, "Damage Boost", "12.5%"},
        {28, 1'200, "Damage Boost", "12%"},
        {28, 1'234, "Damage Boost", "12.34%"},
        {28, 5, "Damage Boost", "0.05%"},
        {28, 0, "Damage Boost", "0%"},
        {28, 4'294'967'295u, "Damage Boost", "42949672.95%"},
        {282, 100'000'000, "Combat Speed", "1000000%"},
        {282, 1, "Combat Speed", "0.01%"},
        {282, 10, "Combat Speed", "0.1%"},
        {282, 333, "Combat Speed", "3.33%"},
        {128, 1'250, "Critical Hit", "1250"},
        {199, 0, "MP", "0"},
        {200, 4'294'967'295u, "Natural MP Regen", "4294967295"},
        {317, 100, "Attack", "100"},
        {42, 7, std::nullopt, "7"},
        {0, 1'250, std::nullopt, "1250"},
        {65'535, 10, std::nullopt, "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stat << " = " << c.value);
        const SoulbindStat stat{c.stat, c.value};
        EquipmentItemView view = equipment_stat_text(1, 2, 3, std::span(&stat, 1));
        ASSERT_EQ(view.soulbind.size(), 1u);
        EXPECT_EQ(view.soulbind[0], (SoulbindRow{c.stat, c.label, c.text}));
    }
}

TEST(EquipmentStatText, LevelSplitsAtFifteen)
{
    struct Case {
        std::uint8_t level, enhancement, breakthrough;
    };
    // Level 17 gives 15 + 2. At exactly 15 the second part is still 0, and 255, the largest value
    // the type holds, gives 240.
    const Case cases[] = {{0, 0, 0}, {9, 9, 0}, {14, 14, 0}, {15, 15, 0}, {16, 15, 1}, {17, 15, 2}, {255, 15, 240}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.level));
        EquipmentItemView view = equipment_stat_text(7, 123'456'789, c.level, {});
        EXPECT_EQ(view.slot, 7);
        EXPECT_EQ(view.predmet, 123'456'789u);
        EXPECT_EQ(view.uroven, c.level);
        EXPECT_EQ(view.vylepseni, c.enhancement);
        EXPECT_EQ(view.prekroceni, c.breakthrough);
        EXPECT_TRUE(view.soulbind.empty());
    }
}

TEST(EquipmentStatText, RowsFollowTheStatsInOrderWithRepeats)
{
    // Stat 317 comes twice and must stay two rows, neither summed nor sorted.
    const std::vector<SoulbindStat> stats{{317, 50}, {28, 150}, {42, 1}, {317, 60}};
    EquipmentItemView view = equipment_stat_text(255, 4'294'967'295u, 20, stats);
    EXPECT_EQ(view.soulbind, (std::vector<SoulbindRow>{
                                 {317, "Attack", "50"},
                                 {28, "Damage Boost", "1.5%"},
                                 {42, std::nullopt, "1"},
                                 {317, "Attack", "60"},
                             }));
    EXPECT_EQ(view.slot, 255);
    EXPECT_EQ(view.vylepseni, 15);
    EXPECT_EQ(view.prekroceni, 5);
}

} // namespace
} // namespace zv
