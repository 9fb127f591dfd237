/*
 * Checks how boss kills and spawns become a short list of sightings, both by direct calls and by
 * messages sent through the dispatcher. A monster coming into view links its entity to a boss id
 * in state.boss_entities, and a later departure message uses that link to record a kill. The
 * different reports of a kill meet in one entry per boss, where near times are merged, intervals
 * worked out and old times cut off.
 */
#include "boj/svet/boss_sightings.hpp"

#include "boj/zpravy/dispatch.hpp"

#include "podpora/combat_payloads.hpp"
#include "podpora/fake_world_lookups.hpp"
#include "podpora/payload_builder.hpp"
#include "podpora/world_payloads.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

constexpr std::uint32_t kDrak = 2'000'001;
constexpr std::uint32_t kObr = 2'000'002;
constexpr std::uint64_t kK = 1'700'000'000'000;

// world and bosses are references into state, so state has to be declared before them. Through
// them a test sees the live list after each message.
struct BossFixture : ::testing::Test {
    test::FakeWorldLookups lookups;
    MeterState state;
    WorldPart& world = state.world;
    std::vector<BossPozorovani>& bosses = world.snapshot.bossove;

    BossFixture()
    {
        lookups.bosses = {{kDrak, "Drak"}, {kObr, "Obr"}};
        world.lookups = &lookups;
    }
    void feed(const GameMessage& m, std::uint64_t time) { dispatch_game_message(state, m, static_cast<std::int64_t>(time)); }
    // Takes the first entry whatever its boss is, so it suits tests that hold one boss. On an
    // empty list at throws.
    const BossPozorovani& drak() const { return bosses.at(0); }
};

// Reason 3 is the departure that counts as a kill in these tests; reason 2 just removes the entity
// from the map.
GameMessage gone(std::uint64_t entity, std::uint64_t reason)
{
    return test::PayloadBuilder{}.varint(entity).varint(0).varint(reason).message(16950);
}

TEST_F(BossFixture, KillsWithinAMinuteAreOneKill)
{
    struct Case {
        std::int64_t after; // relative to the first kill
        bool recorded;
    };
    // The merge window is open at both ends: 59,999 ms before or after the first kill is the same
    // kill, 60,000 ms is a new one.
    const Case cases[] = {{59'999, false}, {60'000, true}, {-30'000, false}, {-59'999, false}, {-60'000, true}};
    for (const Case& c : cases) {
        MeterState fresh;
        fresh.world.lookups = &lookups;
        record_boss_kill(fresh.world, kDrak, kK);
        // The first kill has set both marks, so they are cleared here to let the checks below
        // speak for the second kill alone.
        fresh.world.view_changed = fresh.world.save_wanted = false;
        // c.after is signed and kK unsigned, so a negative value wraps, yet the sum modulo 2^64 is
        // still the intended earlier time.
        record_boss_kill(fresh.world, kDrak, kK + c.after);
        const auto& kills = fresh.world.snapshot.bossove.at(0).zabit_ms;
        EXPECT_EQ(kills.size(), c.recorded ? 2u : 1u) << c.after;
        // With -60,000 the front holds the older time: a recorded kill goes in front by order of
        // arrival, not by its time.
        EXPECT_EQ(kills.front(), c.recorded ? kK + c.after : kK) << c.after;
        EXPECT_EQ(fresh.world.view_changed, c.recorded) << c.after;
        EXPECT_EQ(fresh.world.save_wanted, c.recorded) << c.after;
    }
}

TEST_F(BossFixture, OneKillReportedByThreeMessages)
{
    feed(test::monster_appears(77, kDrak, std::nullopt), kK - 10'000);
    EXPECT_TRUE(bosses.empty()); // coming into view records nothing
    EXPECT_EQ(state.boss_entities.at(77), kDrak);

    // The reports come at kK, kK + 5000 and kK + 5500, all inside the minute, so the first time
    // stays and the later two add none. The notice is still listed in oznameni, and the departure
    // still clears the entity.
    feed(test::npc_killed(kDrak), kK);
    feed(test::system_notice(139, {"Elyos", "Nick:2041", "2000001"}), kK + 5000);
    feed(gone(77, 3), kK + 5500);
    ASSERT_EQ(bosses.size(), 1u);
    EXPECT_EQ(drak().zabit_ms, std::vector<std::uint64_t>{kK});
    EXPECT_EQ(drak().nazev, "Drak");
    EXPECT_EQ(world.snapshot.oznameni.size(), 1u);
    EXPECT_TRUE(state.boss_entities.empty());

    feed(test::npc_killed(kDrak), kK + 60'000);
    EXPECT_EQ(drak().zabit_ms, (std::vector<std::uint64_t>{kK + 60'000, kK}));
    EXPECT_EQ(world.snapshot.zmeneno_ms, kK + 60'000);

    // One byte too many makes the message invalid. The time is 140,000 ms after the last kill, so
    // the merge window cannot be what keeps the count at two.
    GameMessage five = test::npc_killed(kDrak);
    five.payload.push_back(0);
    feed(five, kK + 200'000);
    EXPECT_EQ(drak().zabit_ms.size(), 2u);
}

TEST_F(BossFixture, TimesAreCappedAndReplayedOnesGoInFront)
{
    // Six kills 100,000 ms apart are too far from each other to merge. The list holds five, so the
    // oldest, kK itself, falls off the end.
    for (std::uint64_t i = 0; i < 6; ++i)
        record_boss_kill(world, kDrak, kK + i * 100'000);
    EXPECT_EQ(drak().zabit_ms, (std::vector<std::uint64_t>{kK + 500'000, kK + 400'000, kK + 300'000, kK + 200'000,
                                                             kK + 100'000}));
    // An older kill from a replayed backlog still goes first.
    record_boss_kill(world, kDrak, kK + 430'000);
    // This kill is just 30,000 ms from the stored 400,000 one but 70,000 ms from the front one at
    // 500,000. It is recorded, so a near time further down the list does not merge it away.
    EXPECT_EQ(drak().zabit_ms.front(), kK + 430'000);
    EXPECT_EQ(drak().zabit_ms.size(), 5u);

    for (std::uint64_t i = 0; i < 7; ++i)
        record_boss_spawn(world, kDrak, kK + 1);
    EXPECT_EQ(drak().objevil_ms.size(), 5u); // spawns are not merged, only capped
}

TEST_F(BossFixture, RespawnInterval)
{
    record_boss_spawn(world, kDrak, kK - 1000); // before any kill
    EXPECT_FALSE(drak().interval_ms);
    record_boss_kill(world, kDrak, kK);
    record_boss_spawn(world, kDrak, kK); // at the kill itself
    // An interval needs a spawn strictly later than the kill; equal times give none rather than
    // zero.
    EXPECT_FALSE(drak().interval_ms);

    MeterState other;
    other.world.lookups = &lookups;
    record_boss_kill(other.world, kDrak, kK);
    record_boss_spawn(other.world, kDrak, kK + 3'600'000);
    EXPECT_EQ(other.world.snapshot.bossove[0].interval_ms, 3'600'000u);
    // The first spawn after a kill settles the interval. Measured from the same kill this one
    // would give 7,200,000 ms, so the stored value must not move until another kill is recorded.
    record_boss_spawn(other.world, kDrak, kK + 7'200'000); // no new kill
    EXPECT_EQ(other.world.snapshot.bossove[0].interval_ms, 3'600'000u);
    record_boss_kill(other.world, kDrak, kK + 8'000'000);
    record_boss_spawn(other.world, kDrak, kK + 8'900'000);
    EXPECT_EQ(other.world.snapshot.bossove[0].interval_ms, 900'000u);

    // The notice of template 140 is a spawn.
    dispatch_game_message(other, test::system_notice(140, {"2000001"}), static_cast<std::int64_t>(kK + 9'000'000));
    // The spawn at 9,000,000 leads the list, but the kill at 8,000,000 was already answered by the
    // spawn at 8,900,000, so the interval stays 900,000.
    EXPECT_EQ(other.world.snapshot.bossove[0].objevil_ms.front(), kK + 9'000'000);
    EXPECT_EQ(other.world.snapshot.bossove[0].interval_ms, 900'000u);
}

TEST_F(BossFixture, UnknownNpcMakesNoEntry)
{
    // This id has no name in the lookups. The name is the gate for direct calls and messages
    // alike, so neither a sighting nor an entity link is made and no mark is set.
    record_boss_kill(world, 3'000'000, kK);
    record_boss_spawn(world, 3'000'000, kK);
    feed(test::npc_killed(3'000'000), kK);
    feed(test::monster_appears(5, 3'000'000, std::nullopt), kK);
    EXPECT_TRUE(bosses.empty());
    EXPECT_TRUE(state.boss_entities.empty());
    EXPECT_FALSE(world.view_changed);
    EXPECT_FALSE(world.save_wanted);
}

TEST_F(BossFixture, SortedByLatestSightingAndCappedAtSixty)
{
    // Two more names than the list can hold: ids 60 and 61 are kept back for the inserts above and
    // below the filled list.
    for (std::uint32_t i = 0; i < 62; ++i)
        lookups.bosses[3'000'000 + i] = "Boss " + std::to_string(i);
    for (std::uint32_t i = 0; i < 60; ++i)
        record_boss_kill(world, 3'000'000 + i, kK + 1000 * (i + 1));
    ASSERT_EQ(bosses.size(), 60u);
    EXPECT_EQ(bosses.front().druh, 3'000'059u);
    EXPECT_EQ(bosses.back().druh, 3'000'000u);

    // A spawn later than the kill lifts an entry by its spawn time.
    record_boss_spawn(world, 3'000'000, kK + 30'500);
    // The key kK + 30,500 lies between ids 30 (31,000) and 29 (30,000). Ids 30 to 59 stay above
    // it, which are 30 entries, so it lands at index 30.
    EXPECT_EQ(bosses[30].druh, 3'000'000u);

    record_boss_kill(world, 3'000'060, kK + 100'000); // above every key: stays, the smallest goes
    ASSERT_EQ(bosses.size(), 60u);
    EXPECT_EQ(bosses.front().druh, 3'000'060u);
    // Id 0 was lifted by its spawn, so the smallest key was id 1 with kK + 2000. That one was
    // dropped and id 2 is now last.
    EXPECT_EQ(bosses.back().druh, 3'000'002u);

    record_boss_kill(world, 3'000'061, kK); // below every key: dropped at once
    ASSERT_EQ(bosses.size(), 60u);
    EXPECT_TRUE(std::none_of(bosses.begin(), bosses.end(), [](const auto& b) { return b.druh == 3'000'061u; }));

    // Equal keys keep their order.
    std::vector<BossPozorovani> ties{{1, "a", {5}, {}, {}}, {2, "b", {}, {5}, {}}, {3, "c", {}, {}, {}}, {4, "d", {5}, {}, {}}};
    // The keys are 5, 5, none and 5. A kill and a spawn weigh the same, and the entry without
    // times goes last, so "d" moves ahead of "c" but stays behind "a" and "b".
    sort_boss_list(ties);
    EXPECT_EQ(ties[0].druh, 1u);
    EXPECT_EQ(ties[1].druh, 2u);
    EXPECT_EQ(ties[2].druh, 4u);
    EXPECT_EQ(ties[3].druh, 3u);
}

TEST_F(BossFixture, BossEntityMap)
{
    feed(test::monster_appears(10, kDrak, std::nullopt), kK);
    feed(test::monster_appears(11, kObr, std::nullopt), kK);
    feed(gone(10, 2), kK + 1000); // left for another reason: only forgotten
    EXPECT_FALSE(state.boss_entities.contains(10));
    // Entity 10 was forgotten by the message before, so even the kill reason has no boss to look
    // up and records nothing.
    feed(gone(10, 3), kK + 2000);
    EXPECT_TRUE(bosses.empty());
    feed(gone(11, 3), kK + 3000);
    ASSERT_EQ(bosses.size(), 1u);
    EXPECT_EQ(bosses[0].druh, kObr);
    EXPECT_EQ(bosses[0].zabit_ms.front(), kK + 3000);

    // Every switch off: the boss entity map still follows.
    state.funkce = {false, false, false, false};
    feed(test::monster_appears(12, kDrak, std::nullopt), kK);
    EXPECT_EQ(state.boss_entities.at(12), kDrak);
}

TEST_F(BossFixture, FullEntityMapIsEmptiedFirst)
{
    // Fills the map to one below its limit; entity 7 then takes the last place.
    for (std::uint64_t e = 0; e + 1 < kMaxBossEntities; ++e)
        state.boss_entities[100'000 + e] = kObr;
    state.boss_entities[7] = kDrak;
    ASSERT_EQ(state.boss_entities.size(), kMaxBossEntities);
    feed(test::monster_appears(8, kDrak, std::nullopt), kK);
    EXPECT_EQ(state.boss_entities.size(), 1u);
    // Entity 7 was lost when the full map was emptied, so its departure records no kill, while
    // entity 8, added afterwards, is still found.
    feed(gone(7, 3), kK);
    EXPECT_TRUE(bosses.empty());
    feed(gone(8, 3), kK);
    EXPECT_EQ(bosses.size(), 1u);
}

} // namespace
} // namespace zv
