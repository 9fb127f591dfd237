/*
 * Feeds raw inventory messages through dispatch_game_message and checks the currency objects that
 * end up in MeterState. Code 4438 carries a full inventory and may empty the map before its
 * records go in; code 6998 carries changes that are merged into what is there. Both rely on
 * scan_currency_records to find records inside the payload. A real change sets view_changed, which
 * take_currency_view_changed reports once and clears, so tests call take() to drop the mark of a
 * setup step.
 */
#include "boj/meny/currency_tracker.hpp"

#include "boj/meny/meny_inventar.hpp"
#include "boj/zpravy/dispatch.hpp"

#include "podpora/payload_builder.hpp"
#include "podpora/world_payloads.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::PayloadBuilder;
using test::currency_record;

constexpr std::uint32_t kOdyle = 610'610'013;
constexpr std::uint32_t kAbyss = 930'100'003;
constexpr std::int64_t kT = 1'700'000'000'000;

// Joins the parts without a count or separator, which is enough because the scan looks for records
// at any offset.
GameMessage inventory(std::uint16_t code, const std::vector<std::vector<std::uint8_t>>& parts)
{
    PayloadBuilder b;
    for (const auto& p : parts)
        b.bytes(p);
    return b.message(code);
}

// The reference c points into state, so whatever dispatch stores can be read through it. Feeds
// without an explicit time all happen at the same instant, kT.
struct CurrencyFixture : ::testing::Test {
    MeterState state;
    CurrencyPart& c = state.currencies;
    void feed(const GameMessage& m, std::int64_t time = kT) { dispatch_game_message(state, m, time); }
    bool take() { return take_currency_view_changed(c); }
};

// A record needs a nonzero serial, a known currency item and an amount below 1'000'000'000'000.
// Amount 0 passes the scan because it means removal further on. A payload of exactly one record is
// enough; one byte less yields nothing.
TEST(CurrencyScan, RecordsAtAnyOffset)
{
    const auto payload = PayloadBuilder{}
                             .bytes({0xAA, 0xBB, 0xCC})
                             .bytes(currency_record(5, kOdyle, 10, 1))
                             .u8(0)
                             .bytes(currency_record(6, kAbyss, 999'999'999'999, 2))
                             .bytes(currency_record(7, 503'700'107, 1, 0xFF))
                             .bytes(currency_record(0, kOdyle, 10, 1))                 // serial 0
                             .bytes(currency_record(8, kOdyle, 1'000'000'000'000, 1))  // amount at the limit
                             .bytes(currency_record(9, 610'610'017, 10, 1))            // not a currency item
                             .bytes(currency_record(10, 532'000'021, 0, 1))
                             .build();
    EXPECT_EQ(scan_currency_records(payload),
              (std::vector<CurrencyRecord>{{5, kOdyle, 10, 1},
                                           {6, kAbyss, 999'999'999'999, 2},
                                           {7, 503'700'107, 1, 0xFF},
                                           {10, 532'000'021, 0, 1}}));

    auto exact = currency_record(5, kOdyle, 10, 1);
    EXPECT_EQ(scan_currency_records(exact).size(), 1u);
    exact.pop_back();
    EXPECT_TRUE(scan_currency_records(exact).empty());
}

TEST_F(CurrencyFixture, FullInventoriesTenSecondsApart)
{
    struct Case {
        std::int64_t gap;
        bool emptied;
    };
    // The old objects go once the gap reaches 10'000 ms; closer messages add to each other. With
    // the clock 50 seconds back the list is kept, although an unsigned difference would wrap to a
    // huge gap. The stored time follows the latest message in all three cases, even backwards.
    const Case cases[] = {{9'999, false}, {10'000, true}, {-50'000, false}};
    for (const Case& k : cases) {
        MeterState fresh;
        dispatch_game_message(fresh, inventory(4438, {currency_record(1, kOdyle, 5, 1)}), kT);
        take_currency_view_changed(fresh.currencies);
        dispatch_game_message(fresh, inventory(4438, {currency_record(2, kAbyss, 6, 1)}), kT + k.gap);
        EXPECT_EQ(fresh.currencies.objects.contains(1), !k.emptied) << k.gap;
        EXPECT_TRUE(fresh.currencies.objects.contains(2)) << k.gap;
        EXPECT_TRUE(fresh.currencies.view_changed);
        EXPECT_EQ(fresh.currencies.last_full_inventory_ms, static_cast<std::uint64_t>(kT + k.gap)) << k.gap;
    }
}

TEST_F(CurrencyFixture, ShortFullInventoryStillCounts)
{
    feed(inventory(4438, {currency_record(1, kOdyle, 5, 1)}));
    take();
    // These 20 bytes hold no record, yet the message still counts as a full inventory: it empties
    // the map and marks the view.
    feed(inventory(4438, {std::vector<std::uint8_t>(20, 0x11)}), kT + 10'000);
    EXPECT_TRUE(c.objects.empty());
    EXPECT_TRUE(c.znamo);
    EXPECT_TRUE(take());

    MeterState fresh;
    dispatch_game_message(fresh, inventory(4438, {}), kT);
    EXPECT_TRUE(fresh.currencies.znamo);
    EXPECT_TRUE(fresh.currencies.view_changed);
}

TEST_F(CurrencyFixture, ChangesNeverEmptyTheList)
{
    feed(inventory(6998, {std::vector<std::uint8_t>(40, 0)}));
    EXPECT_FALSE(c.znamo); // no record, nothing known yet
    EXPECT_FALSE(take());

    feed(inventory(6998, {currency_record(1, kOdyle, 5, 1)}));
    EXPECT_TRUE(c.znamo);
    EXPECT_TRUE(take());
    // An hour passes between the two changes and serial 1 is still there, because the time rule
    // belongs to full inventories. Changes also leave last_full_inventory_ms at 0.
    feed(inventory(6998, {currency_record(2, kOdyle, 7, 1)}), kT + 3'600'000);
    EXPECT_EQ(c.objects.size(), 2u);
    EXPECT_EQ(c.last_full_inventory_ms, 0u);
}

TEST_F(CurrencyFixture, WhatMarksTheView)
{
    feed(inventory(6998, {currency_record(1, kOdyle, 5, 1)}));
    ASSERT_TRUE(take());
    struct Step {
        const char* what;
        std::vector<std::uint8_t> record;
        bool marks;
    };
    // The order matters, as each step is compared with what the previous one left. Amount 0 erases
    // serial 1, so repeating the removal finds nothing and marks nothing.
    const Step steps[] = {
        {"the same record again", currency_record(1, kOdyle, 5, 1), false},
        {"another flag byte", currency_record(1, kOdyle, 5, 2), true},
        {"another amount", currency_record(1, kOdyle, 6, 2), true},
        {"another item", currency_record(1, kAbyss, 6, 2), true},
        {"removal", currency_record(1, kAbyss, 0, 2), true},
        {"removal of a missing serial", currency_record(1, kAbyss, 0, 2), false},
        {"flag 0 is kept", currency_record(3, kOdyle, 1, 0), true},
    };
    for (const Step& s : steps) {
        feed(inventory(6998, {s.record}));
        EXPECT_EQ(take(), s.marks) << s.what;
    }
    // The stored object puts the amount first, while a record has the item before the amount.
    EXPECT_EQ(c.objects.at(3), (CurrencyObject{1, kOdyle, 0}));

    // One message repeating a record marks once; the tick sees one change.
    feed(inventory(6998, {currency_record(4, kOdyle, 2, 1), currency_record(4, kOdyle, 2, 1)}));
    EXPECT_TRUE(take());
    EXPECT_FALSE(take());
}

TEST_F(CurrencyFixture, FirstFullInventoryReplacesTheRestoredObjects)
{
    install_currency_inventory(c, {true, {{50, kOdyle, 9, 1}}});
    take();
    // Serial 50 came from the install and is missing here, so the first full message drops it.
    feed(inventory(4438, {currency_record(51, kAbyss, 3, 1)}), 20'000);
    EXPECT_FALSE(c.objects.contains(50));
    EXPECT_TRUE(c.objects.contains(51));
}

TEST_F(CurrencyFixture, MapIsBounded)
{
    for (std::uint64_t s = 1; s <= kMaxCurrencyObjects; ++s)
        c.objects[s] = {1, kOdyle, 1};
    feed(inventory(6998, {currency_record(5, kOdyle, 2, 1)})); // a known serial: no room needed
    EXPECT_EQ(c.objects.size(), kMaxCurrencyObjects);
    // A new serial in a full map clears the whole map first, which leaves just the new object;
    // updating a known serial, as above, drops nothing.
    feed(inventory(6998, {currency_record(kMaxCurrencyObjects + 1, kOdyle, 2, 1)}));
    ASSERT_EQ(c.objects.size(), 1u);
    EXPECT_TRUE(c.objects.contains(kMaxCurrencyObjects + 1));
    EXPECT_TRUE(take());
}

TEST_F(CurrencyFixture, RunsWithEverySwitchOff)
{
    // Currency tracking does not depend on these switches.
    state.funkce = {false, false, false, false};
    feed(inventory(4438, {currency_record(1, kOdyle, 5, 1)}));
    EXPECT_EQ(c.objects.size(), 1u);
}

} // namespace
} // namespace zv
