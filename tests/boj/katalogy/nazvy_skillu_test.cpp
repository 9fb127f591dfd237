/*
 * Checks how an id is reduced to a catalog key and how that key gives a name and an icon path. The
 * key is looked up in the skill names first and then in the effect names. The icon is found
 * separately, so either half of the answer may be missing. The same rules are run on small
 * catalogs, on empty ones and on the compiled-in ones.
 */
#include "boj/katalogy/nazvy_skillu.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zv {
namespace {

using Text = std::optional<std::string>;
const Text none = std::nullopt;

struct Case {
    std::uint32_t id;
    Text name;
    Text icon;
};

// 11,340,028 has a name here and an icon below, yet a lookup must give neither, so the empty
// answer cannot come from a gap in the data.
const Catalog<std::string> skill_names{
    {11'010'000, "Rending Blow"},
    {11'340'000, "Lifestealing Blade"},
    {11'340'028, "never shown"},
};
// Some keys sit at the edges where ids of nine and ten digits begin to be reduced. 11,010,000 is
// also listed as a skill name, which must win.
const Catalog<std::string> effect_names{
    {100'000, "Spirit attacks"},
    {3'000'017, "Theostone: Fire damage"},
    {16'000'000, "Spirit skills"},
    {11'010'000, "loses to the skill name"},
    {10'000'000, "Lowest ten-digit key"},
    {9'999'999, "Highest nine-digit key"},
    {1'000'000, "Lowest nine-digit key"},
    {99'999'999, "Plain id"},
};
const Catalog<std::string> skill_icons{
    {11'010'000, "ICON_GL_SKILL_001.webp"},
    {11'340'000, "blade.webp"},
    {11'340'028, "never.webp"},
    {3'000'017, "Icon_Item_Usable_Godstone_WP_r_011.webp"},
    {5'000, "icon-without-name.webp"},
};

TEST(SkillNameAndIcon, NormalisesTheIdAndLooksUpNameAndIcon)
{
    const SkillTables tables{skill_names, effect_names, skill_icons};
    // From 1,000,000,000 up the key is id / 1,000,000 * 10,000: 1,101,000,123 gives 1,101 and then
    // 11,010,000, and the name gains the (efekt) suffix. From 100,000,000 up it is id / 100
    // without a suffix: 300,001,799 gives 3,000,017. Smaller ids are used as they are. Reducing
    // 1,134,000,028 drops the final 28, so it reaches 11,340,000 and not the id that is never
    // shown.
    const Case cases[] = {
        {11'010'000, "Rending Blow", "/ikony-skillu/ICON_GL_SKILL_001.webp"},
        {1'101'000'123, "Rending Blow (efekt)", "/ikony-skillu/ICON_GL_SKILL_001.webp"},
        {11'340'000, "Lifestealing Blade", "/ikony-skillu/blade.webp"},
        {1'134'000'028, "Lifestealing Blade (efekt)", "/ikony-skillu/blade.webp"},
        {11'340'028, none, none},
        {300'001'700, "Theostone: Fire damage", "/ikony-skillu/Icon_Item_Usable_Godstone_WP_r_011.webp"},
        {300'001'799, "Theostone: Fire damage", "/ikony-skillu/Icon_Item_Usable_Godstone_WP_r_011.webp"},
        {3'000'017, "Theostone: Fire damage", "/ikony-skillu/Icon_Item_Usable_Godstone_WP_r_011.webp"},
        {100'000, "Spirit attacks", none},
        {1'600'000'000, "Spirit skills (efekt)", none},
        {1'600'999'999, "Spirit skills (efekt)", none},
        {113'400'028, none, none}, // key 1,134,000
        {4'294'967'295u, none, none}, // key 42,940,000
        {1'000'000'000, "Lowest ten-digit key (efekt)", none},
        {999'999'999, "Highest nine-digit key", none},
        {100'000'000, "Lowest nine-digit key", none},
        {99'999'999, "Plain id", none},
        {5'000, none, "/ikony-skillu/icon-without-name.webp"},
        {0, none, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        SkillNameAndIcon got = skill_name_and_icon(c.id, tables);
        EXPECT_EQ(got.name, c.name);
        EXPECT_EQ(got.icon, c.icon);
    }
}

TEST(SkillNameAndIcon, EmptySkillNamesLeaveEffectNamesAndIcons)
{
    const Catalog<std::string> no_names;
    const SkillTables tables{no_names, effect_names, skill_icons};
    // With no skill name to win, the effect name under the same key is used.
    EXPECT_EQ(skill_name_and_icon(11'010'000, tables),
              (SkillNameAndIcon{"loses to the skill name", "/ikony-skillu/ICON_GL_SKILL_001.webp"}));
    EXPECT_EQ(skill_name_and_icon(1'600'000'000, tables), (SkillNameAndIcon{"Spirit skills (efekt)", none}));
    // 11,340,000 has no effect name to fall back on, so the icon comes back alone.
    EXPECT_EQ(skill_name_and_icon(11'340'000, tables), (SkillNameAndIcon{none, "/ikony-skillu/blade.webp"}));

    const SkillTables nothing{no_names, no_names, no_names};
    EXPECT_EQ(skill_name_and_icon(11'010'000, nothing), (SkillNameAndIcon{none, none}));
}

TEST(SkillNameAndIcon, WithTheCompiledInCatalogs)
{
    // Without a tables argument the lookup uses the compiled-in catalogs, where 113,400,028
    // becomes 1,134,000 and finds nothing.
    const Case cases[] = {
        {11'010'000, "Rending Blow", "/ikony-skillu/ICON_GL_SKILL_001.webp"},
        {1'101'000'123, "Rending Blow (efekt)", "/ikony-skillu/ICON_GL_SKILL_001.webp"},
        {300'001'700, "Theostone: Fire damage", "/ikony-skillu/Icon_Item_Usable_Godstone_WP_r_011.webp"},
        {100'000, "Spirit attacks", none},
        {1'600'000'000, "Spirit skills (efekt)", none},
        {11'340'028, none, none},
        {113'400'028, none, none},
        {4'294'967'295u, none, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        SkillNameAndIcon got = skill_name_and_icon(c.id);
        EXPECT_EQ(got.name, c.name);
        EXPECT_EQ(got.icon, c.icon);
    }
    EXPECT_EQ(skill_name_and_icon(11'340'000).name, Text("Lifestealing Blade"));
    EXPECT_EQ(skill_name_and_icon(1'134'000'028).name, Text("Lifestealing Blade (efekt)"));
}

} // namespace
} // namespace zv
