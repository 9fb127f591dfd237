/*
 * Checks the step from tracked currency objects to the rows shown to the user. build_currency_view
 * goes by the fixed currency table and adds up the amounts of the objects whose item belongs to a
 * row, so the rows exist even when there is nothing to count. serialize_currency_state then writes
 * the result as JSON. The last test guards the table itself, on which the sums depend.
 */
#include "boj/meny/currency_view.hpp"

#include "boj/meny/currency_table.hpp"
#include "boj/meny/meny_stav_json.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

// A missing key is recorded as a failure and the test goes on with 0, so a check that expects 0
// cannot pass unnoticed on a misspelt key.
std::uint64_t count_of(const MenyStav& v, std::string_view klic)
{
    for (const CurrencyRow& r : v.polozky)
        if (r.klic == klic)
            return r.pocet;
    ADD_FAILURE() << "no row " << klic;
    return 0;
}

TEST(CurrencyView, NineRowsEvenWhenNothingIsKnown)
{
    // An empty part gives znamo false and a zero in each row. The text below also pins the row
    // order and the key names.
    const MenyStav v = build_currency_view({});
    EXPECT_FALSE(v.znamo);
    JsonWriter w;
    serialize_currency_state(v, w);
    EXPECT_EQ(w.text(),
        R"({"znamo":false,"polozky":[)"
        R"({"klic":"odyle","nazev":"Odyle","ikona":"/ikony-men/Icon_Item_Gather_Od_L_lv2_02a.webp","pocet":0,"volitelne":false},)"
        R"({"klic":"odyle-fine","nazev":"Fine Odyle","ikona":"/ikony-men/Icon_Item_Gather_Od_L_lv4_02a.webp","pocet":0,"volitelne":false},)"
        R"({"klic":"odyle-pure","nazev":"Pure Odyle","ikona":"/ikony-men/Icon_Item_Gather_Od_L_lv4_04a.webp","pocet":0,"volitelne":false},)"
        R"({"klic":"odyle-radiant","nazev":"Radiant Odyle","ikona":"/ikony-men/Icon_Item_Gather_Od_A_u_001.webp","pocet":0,"volitelne":false},)"
        R"({"klic":"abyss","nazev":"Abyss Points","ikona":"/ikony-men/Icon_abysspoint.webp","pocet":0,"volitelne":false},)"
        R"({"klic":"energie","nazev":"Odyle Energy","ikona":"/ikony-men/Icon_Item_Odenergy_A_001.webp","pocet":0,"volitelne":true},)"
        R"({"klic":"energie-mala","nazev":"Small Odyle Energy","ikona":"/ikony-men/Icon_Item_Odenergy_A_002.webp","pocet":0,"volitelne":true},)"
        R"({"klic":"shugo","nazev":"Shugo Festival Reward Key","ikona":"/ikony-men/Icon_Item_Currency_Treasure_Key_Legend_004.webp","pocet":0,"volitelne":true},)"
        R"({"klic":"dimenze","nazev":"Dimensional Invasion Reward Key","ikona":"/ikony-men/Icon_Currency_Treasure_Key_Legend_006.webp","pocet":0,"volitelne":true}]})");
}

TEST(CurrencyView, CountsByItemAndFlag)
{
    CurrencyPart c;
    c.znamo = true;
    // Each object is amount, item, flag. Here flags 1 and 2 count while 0 and 3 do not:
    // "energie-mala" gets 3 + 4 = 7 and skips both hundreds, and "abyss" gets 20 + 1 = 21.
    c.objects = {
        {1, {3, 512'000'015, 1}},  {2, {4, 532'000'001, 1}}, {3, {100, 532'000'001, 0}}, {4, {100, 532'000'001, 3}},
        {5, {20, 930'100'003, 2}}, {6, {1, 930'100'003, 1}}, {7, {55, 610'610'017, 1}}, // not a currency item
        {8, {9, 503'700'107, 2}},
    };
    const MenyStav v = build_currency_view(c);
    EXPECT_TRUE(v.znamo);
    EXPECT_EQ(count_of(v, "energie-mala"), 7u);
    EXPECT_EQ(count_of(v, "energie"), 0u);
    EXPECT_EQ(count_of(v, "abyss"), 21u);
    EXPECT_EQ(count_of(v, "dimenze"), 9u);
    EXPECT_EQ(count_of(v, "odyle"), 0u);
}

TEST(CurrencyView, SumStopsAtTheTop)
{
    // Amounts read back from a saved file are not bounded like the wire's.
    CurrencyPart c;
    // Both items belong to the "odyle" row. Plain 64-bit addition would wrap to 3 here, so the sum
    // has to stop at the maximum.
    c.objects = {{1, {UINT64_MAX - 1, 610'610'013, 1}}, {2, {5, 630'610'001, 1}}};
    EXPECT_EQ(count_of(build_currency_view(c), "odyle"), UINT64_MAX);
}

TEST(CurrencyTable, TwentyOneItemsEachInOneRow)
{
    std::size_t items = 0;
    for (const CurrencyKind& k : currency_table())
        for (std::uint32_t id : k.item_ids) {
            ++items;
            EXPECT_TRUE(is_currency_item(id)) << id;
            // Counts over the whole table, so an id repeated within one row is caught as well as
            // one shared by two rows.
            std::size_t rows = 0;
            for (const CurrencyKind& other : currency_table())
                rows += std::count(other.item_ids.begin(), other.item_ids.end(), id);
            EXPECT_EQ(rows, 1u) << id;
        }
    EXPECT_EQ(items, 21u);
    EXPECT_FALSE(is_currency_item(0));
    EXPECT_FALSE(is_currency_item(610'610'017));
}

} // namespace
} // namespace zv
