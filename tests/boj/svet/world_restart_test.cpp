// What the tick does with the world and the currencies, and what a later
// start reads back: the state after a restart is the state before it.

#include "boj/meny/currency_view.hpp"
#include "boj/meny/meny_inventar.hpp"
#include "boj/svet/svet_soubor.hpp"
#include "boj/zpravy/dispatch.hpp"

#include "podpora/combat_payloads.hpp"
#include "podpora/fake_world_lookups.hpp"
#include "podpora/payload_builder.hpp"
#include "podpora/world_payloads.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace zv {
namespace {

constexpr std::int64_t kT = 1'700'000'100'000;

struct RestartFixture : ::testing::Test {
    // The process id keeps parallel runs in separate folders.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zv-restart-" + std::to_string(::getpid()));
    std::filesystem::path history;
    test::FakeWorldLookups lookups;

    void SetUp() override
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // This path serves to find the folder; the world and currency files are placed beside it.
        history = folder / "historie-boje.json";
        lookups.bosses = {{2'000'001, "Drak"}};
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The world and currency steps of one tick.
    void tick(MeterState& s)
    {
        if (take_world_save_wanted(s.world)) {
            ASSERT_TRUE(save_world_snapshot(world_file_beside(history), s.world.snapshot));
        }
        take_world_view_changed(s.world);
        if (take_currency_view_changed(s.currencies)) {
            build_currency_view(s.currencies);
            ASSERT_TRUE(save_currency_inventory(currency_file_beside(history), s.currencies));
        }
    }
};

TEST_F(RestartFixture, WorldAndCurrenciesSurviveARestart)
{
    MeterState before;
    before.world.lookups = &lookups;
    auto feed = [&](const GameMessage& m, std::int64_t t) { dispatch_game_message(before, m, t); };
    // The server clock comes first because the abyss times in the next message are converted with
    // its offset: (kT - 3,600,000) - kT gives -3,600,000.
    feed(test::server_time(kT - 3'600'000), kT);
    feed(test::PayloadBuilder{}.bytes(test::abyss_record({})).bytes(test::core_record(1001, 2)).message(1507), kT);
    feed(test::system_notice(139, {"Elyos", "Nick:2041", "2000001"}), kT + 1);
    feed(test::rewards(2'000'001, {{1'000'000, 3}}), kT + 2);
    feed(test::legion_message({"Legie", "x", "Uvod", "Zprava \"s\"\nradkem"}), kT + 3);
    feed(test::PayloadBuilder{}
             .bytes(test::currency_record(9, 930'100'003, 250, 1))
             .bytes(test::currency_record(4, 610'610'013, 7, 0))
             .message(4438),
         kT + 4);
    tick(before);
    // Kept for comparison with the view that is built from the loaded inventory.
    const MenyStav view_before = build_currency_view(before.currencies);

    // A separate state stands for the restarted program, so whatever it knows has come from the
    // two files.
    MeterState after;
    after.world.lookups = &lookups;
    auto world = load_world_snapshot(world_file_beside(history));
    ASSERT_TRUE(world);
    install_world_snapshot(after.world, *world);
    auto currencies = load_currency_inventory(currency_file_beside(history));
    ASSERT_TRUE(currencies);
    install_currency_inventory(after.currencies, *currencies);

    EXPECT_EQ(after.world.snapshot, before.world.snapshot);
    EXPECT_EQ(after.world.server_offset, -3'600'000);
    EXPECT_EQ(after.world.snapshot.posun_serveru_ms, -3'600'000);
    // Installing the world leaves its marks clear, whereas the currencies below are marked as
    // changed so that the first tick builds their view.
    EXPECT_FALSE(after.world.save_wanted);
    EXPECT_FALSE(after.world.view_changed);
    EXPECT_EQ(after.currencies.objects, before.currencies.objects);
    EXPECT_TRUE(after.currencies.znamo);
    EXPECT_TRUE(take_currency_view_changed(after.currencies)); // the first tick publishes
    const MenyStav view_after = build_currency_view(after.currencies);
    EXPECT_EQ(view_after.polozky.size(), 9u);
    EXPECT_EQ(view_after.polozky[4].pocet, 250u);
    EXPECT_EQ(view_after.polozky[0].pocet, 0u); // flag 0 is kept but not counted
    // The view lists nine entries even though two records arrived, so the others are compared as
    // well.
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(view_after.polozky[i].pocet, view_before.polozky[i].pocet);

    // The restored offset converts the next abyss report like the old one did.
    dispatch_game_message(after, test::PayloadBuilder{}.bytes(test::abyss_record({})).message(2275), kT + 10);
    // Converted with the restored offset, the event has the same times as before and just its
    // receive time moves. Without the offset the times would be an hour off and the view would be
    // marked.
    EXPECT_FALSE(after.world.view_changed);
    EXPECT_EQ(after.world.snapshot.eventy[0].prijato_ms, static_cast<std::uint64_t>(kT + 10));
}

} // namespace
} // namespace zv
