/*
 * Exercises the queue of fight records that still wait for the disk: keep_unsaved() bounds it per
 * kind, unsaved_save_due() tells when to try, and save_unsaved() writes the whole queue or sets
 * the next attempt. The time is passed in, so the back-off is tested without sleeping.
 */
#include "boj/historie/neulozene_zaznamy.hpp"

#include "boj/historie/historie_soubor.hpp"
#include "podpora/docasna_slozka.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace zv {
namespace {

Zaznam record(std::uint64_t cas_ms, std::string druh = "boss", double trvani_s = 10)
{
    Zaznam z;
    z.cas_ms = cas_ms;
    z.boss = "Boss";
    z.trvani_s = trvani_s;
    z.druh = std::move(druh);
    return z;
}

// With three boss records over the cap, 1, 2 and 3 go and 4 becomes the front. The PvP record
// counts against its own cap, and the 2 s one is refused without raising dropped.
TEST(UnsavedHistory, KeepsWithinTheCapsPerKindDroppingTheOldestAndCountingThem)
{
    UnsavedHistory unsaved;
    for (std::uint64_t i = 1; i <= history_cap_per_kind + 3; ++i)
        keep_unsaved(unsaved, record(i));
    keep_unsaved(unsaved, record(1000, "pvp"));
    // Never stored by the file, so never kept for it.
    keep_unsaved(unsaved, record(2000, "boss", 2));

    EXPECT_EQ(unsaved.records.size(), history_cap_per_kind + 1);
    EXPECT_EQ(unsaved.dropped, 3u);
    EXPECT_EQ(unsaved.records.front().cas_ms, 4u);
    EXPECT_EQ(unsaved.records.back().cas_ms, 1000u);
}

TEST(UnsavedHistory, BacksOffWhileTheDiskRefusesAndSavesEverythingOnceItTakesIt)
{
    test::TempFolder folder;
    // A file where the history's folder should be: every write fails.
    folder.write("blocked", "x");
    const auto refused = folder / "blocked" / "historie-boje.json";

    UnsavedHistory unsaved;
    keep_unsaved(unsaved, record(1));
    keep_unsaved(unsaved, record(2));
    std::uint64_t now = 10'000;
    std::vector<std::uint64_t> waits;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(unsaved_save_due(unsaved, now));
        EXPECT_FALSE(save_unsaved(unsaved, refused, now).ok());
        // One millisecond before retry_at is still too early; the next round checks that retry_at
        // itself is due.
        EXPECT_FALSE(unsaved_save_due(unsaved, unsaved.retry_at - 1));
        waits.push_back(unsaved.retry_at - now);
        now = unsaved.retry_at;
    }
    // The wait doubles from 1'000 and stops at 60'000, where doubling 32'000 would give 64'000.
    EXPECT_EQ(waits, (std::vector<std::uint64_t>{1'000, 2'000, 4'000, 8'000, 16'000, 32'000, 60'000, 60'000}));
    EXPECT_EQ(unsaved.records.size(), 2u);

    const auto path = folder / "historie-boje.json";
    ASSERT_TRUE(save_unsaved(unsaved, path, now).ok());
    EXPECT_TRUE(unsaved.records.empty());
    EXPECT_FALSE(unsaved_save_due(unsaved, now));
    EXPECT_EQ(load_history(path).size(), 2u);
    // The next failure starts the back-off afresh.
    keep_unsaved(unsaved, record(3));
    EXPECT_FALSE(save_unsaved(unsaved, refused, now).ok());
    EXPECT_EQ(unsaved.retry_at, now + history_retry_first_ms);
}

} // namespace
} // namespace zv
