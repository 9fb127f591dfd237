/*
 * Follows a fight from its target's class to its end and checks what remains: a finished record, a
 * record waiting for a name, or nothing. Hits open the fight, then end_fight, a tick, a reset, a
 * switch change or the stop call closes it. Finished records queue up until they are taken, and an
 * unknown target's record is held in a single separate place until a later tick decides on it.
 * Times are passed in as milliseconds from kT0, so no test waits for a real clock.
 */
#include "boj/meter_state.hpp"
#include "boj/souboj/feature_switches.hpp"
#include "boj/souboj/tallies.hpp"

#include "boj/souboj/tally_fixture.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

using namespace test;

using FightLifecycle = TallyFixture;

TEST_F(FightLifecycle, TargetClasses)
{
    c.learned_dummy_templates.insert(8000);
    struct Case {
        const char* name;
        std::optional<EntityRecord> record;
        std::optional<std::string> label;
        std::string shown;
    };
    // Rows are ordered to show which sign wins. The dummy flag beats a boss name, and a boss name
    // is enough even with 100 max HP. Otherwise 2,000,000 max HP or the group flag makes a target
    // "silny", shown by its template number. An enemy with none of these gets no class at all.
    const std::vector<Case> cases = {
        {"no record", std::nullopt, "neznamy", "?"},
        {"template 0", EntityRecord{std::nullopt, 9'000'000, 0, 0, 0, 0}, "neznamy", "?"},
        {"dummy flag beats a boss name", EntityRecord{1, 9'000'000, 5000, 0, 0, 1}, "figurina", "Training Dummy"},
        {"boss name", EntityRecord{std::nullopt, 100, 5000, 0, 0, 0}, "boss", "Drak"},
        {"dummy template 2400032", EntityRecord{std::nullopt, 9'000'000, 2'400'032, 0, 0, 0}, "figurina", "Training Dummy"},
        {"dummy template 2500075", EntityRecord{std::nullopt, 9'000'000, 2'500'075, 0, 0, 0}, "figurina", "Training Dummy"},
        {"learned dummy template", EntityRecord{std::nullopt, 9'000'000, 8000, 0, 0, 0}, "figurina", "Training Dummy"},
        {"max HP 1,999,999", EntityRecord{std::nullopt, 1'999'999, 7001, 0, 0, 0}, std::nullopt, ""},
        {"max HP 2,000,000", EntityRecord{std::nullopt, 2'000'000, 7001, 0, 0, 0}, "silny", "#7001"},
        {"group flag", EntityRecord{std::nullopt, 10, 7002, 0, 1, 0}, "silny", "#7002"},
    };
    for (const auto& k : cases) {
        // Rows share one entity id, so the old record must go, or a row without a record would see
        // its predecessor's.
        c.entities.erase(999);
        if (k.record)
            c.entities[999] = *k.record;
        const auto cls = classify_target(c, 999);
        ASSERT_EQ(cls.has_value(), k.label.has_value()) << k.name;
        if (!cls)
            continue;
        EXPECT_EQ(cls->label, *k.label) << k.name;
        EXPECT_EQ(cls->name, k.shown) << k.name;
        // Without a record the max HP is reported as 0.
        EXPECT_EQ(cls->max_hp, k.record ? k.record->max_hp : 0u) << k.name;
    }
}

TEST_F(FightLifecycle, TickEndsAnIdleFightAfterItsTimeout)
{
    struct Case {
        std::uint64_t target;
        std::uint64_t idle;
        bool ended;
    };
    for (const auto& k : {Case{kBoss, 30'000, false}, Case{kBoss, 30'001, true}, Case{kStrong, 30'001, true},
                          Case{kDummy, 8000, false}, Case{kDummy, 8001, true}}) {
        fresh();
        hit(kMe, k.target, 100, kT0);
        EXPECT_EQ(fight_idle_timeout_ms(c), k.target == kDummy ? 8000u : 30'000u);
        // Must be asked before the tick. The summary judges the idle time itself and stops
        // reporting the fight as running at 30,001 ms, although the stored state is still open.
        EXPECT_EQ(compute_fight_summary(c, kT0 + k.idle).probiha, !k.ended) << k.target << " " << k.idle;
        run_fight_tick(c, kT0 + k.idle);
        EXPECT_EQ(c.fight_state, k.ended ? fight_state::ended : fight_state::open) << k.target << " " << k.idle;
    }
}

TEST_F(FightLifecycle, WhenAFightLeavesARecord)
{
    struct Case {
        const char* name;
        std::uint64_t target;
        std::uint64_t length;
        std::uint64_t amount;
        bool killed;
        bool recorded;
        double seconds;
    };
    // An idle fight needs at least 5.0 s to leave a record, while a kill leaves one at any length.
    // A single hit lasts 0 ms but is recorded as 1.0 s, which keeps damage per second from
    // dividing by zero. A fight without damage leaves none, even after a kill.
    const std::vector<Case> cases = {
        {"4.9 s, idle", kStrong, 4900, 100, false, false, 0},
        {"5.0 s, idle", kStrong, 5000, 100, false, true, 5.0},
        {"4.9 s, killed", kStrong, 4900, 100, true, true, 4.9},
        {"a single hit, killed", kBoss, 0, 100, true, true, 1.0},
        {"no damage", kBoss, 6000, 0, true, false, 0},
        {"a dummy, idle 6 s", kDummy, 6000, 100, false, true, 6.0},
    };
    for (const auto& k : cases) {
        fresh();
        hit(kMe, k.target, k.amount, kT0);
        hit(kMate, k.target, k.amount, kT0 + k.length);
        end_fight(c, k.killed);
        const auto records = take_finished_records(c);
        ASSERT_EQ(records.size(), k.recorded ? 1u : 0u) << k.name;
        // The state changes whether or not a record was kept.
        EXPECT_EQ(c.fight_state, k.killed ? fight_state::killed : fight_state::ended) << k.name;
        if (!k.recorded)
            continue;
        const Zaznam& z = records[0];
        EXPECT_EQ(z.trvani_s, k.seconds) << k.name;
        EXPECT_EQ(z.zabit, k.killed) << k.name;
        EXPECT_EQ(z.cas_ms, kT0) << k.name;
        // Two players hit for the same amount, so the total is twice the case's value.
        EXPECT_EQ(z.celkem, 2 * k.amount) << k.name;
        EXPECT_EQ(z.druh, k.target == kBoss ? "boss" : k.target == kDummy ? "figurina" : "silny") << k.name;
    }
}

// Ending works only on an open fight. A second call must not turn killed into ended or queue the
// same fight twice.
TEST_F(FightLifecycle, EndingTwiceOrWithoutAFightDoesNothing)
{
    end_fight(c, true);
    EXPECT_EQ(c.fight_state, fight_state::open);
    hit(kMe, kBoss, 100, kT0);
    end_fight(c, true);
    end_fight(c, false);
    EXPECT_EQ(c.fight_state, fight_state::killed);
    EXPECT_EQ(take_finished_records(c).size(), 1u);
}

TEST_F(FightLifecycle, UnknownTargetRecordWaitsForItsName)
{
    struct Case {
        const char* name;
        std::uint64_t max_hp;
        std::uint64_t wait;
        bool queued;
    };
    // A tick up to 3000 ms after kT0 leaves the record waiting. After that the wait is over: with
    // at least 2,000,000 max HP it is queued under "?", below that it is dropped.
    for (const auto& k : {Case{"strong enough", 2'000'000, 3001, true}, Case{"too weak", 1'999'999, 3001, false},
                          Case{"still waiting at 3000 ms", 2'000'000, 3000, false}}) {
        fresh();
        // Template 0 is what makes the target unknown, so end_fight cannot name it.
        c.entities[555] = EntityRecord{std::nullopt, k.max_hp, 0, 0, 0, 0};
        hit(kMe, 555, 100, kT0);
        EXPECT_EQ(c.target, 555u);
        end_fight(c, true);
        ASSERT_TRUE(c.pending_unknown_record) << k.name;
        EXPECT_EQ(c.pending_unknown_time, kT0);
        EXPECT_TRUE(c.finished_records.empty());
        run_fight_tick(c, kT0 + k.wait);
        EXPECT_EQ(c.pending_unknown_record.has_value(), k.wait <= 3000) << k.name;
        ASSERT_EQ(c.finished_records.size(), k.queued ? 1u : 0u) << k.name;
        if (k.queued) {
            EXPECT_EQ(c.finished_records[0].druh, "silny");
            EXPECT_EQ(c.finished_records[0].boss, "?");
            EXPECT_EQ(c.finished_records[0].max_hp, k.max_hp);
        }
    }
}

// Only a kill is worth waiting for, so the fight ended with false leaves no pending record. There
// is room for one: the kill of 556 replaces the waiting kill of 555, whose record is lost.
TEST_F(FightLifecycle, UnknownTargetNotKilledLeavesNothingAndANewerPendingReplaces)
{
    c.entities[555] = EntityRecord{std::nullopt, 5'000'000, 0, 0, 0, 0};
    c.entities[556] = EntityRecord{std::nullopt, 6'000'000, 0, 0, 0, 0};
    hit(kMe, 555, 100, kT0);
    end_fight(c, false);
    EXPECT_FALSE(c.pending_unknown_record);
    hit(kMe, 555, 100, kT0 + 100);
    end_fight(c, true);
    hit(kMe, 556, 100, kT0 + 200);
    end_fight(c, true);
    ASSERT_TRUE(c.pending_unknown_record);
    EXPECT_EQ(c.pending_unknown_record->max_hp, 6'000'000u);
}

TEST_F(FightLifecycle, OrdinaryMobTargetLeavesNoRecord)
{
    c.all_fights = true;
    hit(kMe, kStrong, 100, kT0);
    // The class is taken again when the fight ends, not remembered from its start. The fight
    // lasted 6 s, did 200 damage and ended in a kill, so only the new class can explain the
    // missing record.
    c.entities[kStrong].max_hp = 10; // became an ordinary mob by the end
    hit(kMe, kStrong, 100, kT0 + 6000);
    end_fight(c, true);
    EXPECT_TRUE(c.finished_records.empty());
}

// A reset clears what belongs to the current fight: start, target, tallies, hit log and damage
// ring. Finished records, recent hits, known players and the PvP episode outlive it, and the next
// hit opens a fight as usual.
TEST_F(FightLifecycle, ResetDiscardsTheFightAndKeepsTheRest)
{
    hit(kMe, kBoss, 100, kT0);
    c.finished_records.push_back(Zaznam{});
    c.recent_hits.push_back(RecentHit{kT0, 1, 2, 3, 4});
    c.character_entities.insert(77);
    c.pvp_start = kT0;
    reset_fight_state(c);
    EXPECT_FALSE(c.fight_start);
    EXPECT_FALSE(c.target);
    EXPECT_TRUE(c.tallies.empty() && c.hit_log.empty() && c.damage_ring.empty());
    EXPECT_EQ(c.finished_records.size(), 1u);
    EXPECT_EQ(c.recent_hits.size(), 1u);
    EXPECT_TRUE(c.character_entities.contains(77));
    EXPECT_EQ(c.pvp_start, kT0);
    hit(kMate, kBoss, 5, kT0 + 10);
    EXPECT_EQ(c.fight_start, kT0 + 10);
}

TEST_F(FightLifecycle, ChangingTheDpsSwitchDropsWhatWaits)
{
    hit(kMe, kBoss, 100, kT0);
    MeterState state;
    // The fight is copied, so from here the checks must go through the reference to the state's
    // own fight.
    state.fight = c;
    FightContext& f = state.fight;
    f.finished_records.push_back(Zaznam{});
    f.pending_unknown_record = Zaznam{};
    f.last_ordinary_mob_hit = kT0;
    f.pvp_start = kT0;
    f.pvp_side_rows["Ja"].damage = 5;
    f.last_pvp_summary = PvpSummary{};

    // The first change leaves dps alone, which shows that what waits is dropped because dps
    // changed and not because the switches were applied.
    Funkce other = state.funkce;
    other.pety = false;
    apply_feature_switches(state, other);
    EXPECT_EQ(f.finished_records.size(), 1u); // only dps matters to the fight
    EXPECT_FALSE(state.funkce.pety);

    // Built on the switches now in force, so dps is the only difference in this call.
    Funkce off = other;
    off.dps = false;
    apply_feature_switches(state, off);
    EXPECT_FALSE(state.funkce.dps);
    EXPECT_TRUE(f.finished_records.empty());
    EXPECT_FALSE(f.pending_unknown_record);
    EXPECT_FALSE(f.last_ordinary_mob_hit);
    EXPECT_FALSE(f.pvp_start);
    EXPECT_TRUE(f.pvp_side_rows.empty());
    EXPECT_FALSE(f.last_pvp_summary);
    EXPECT_FALSE(f.fight_start);
}

TEST_F(FightLifecycle, StopClosesTheFightAndTheEpisode)
{
    hit(kMe, kBoss, 100, kT0);
    // Makes the fight 6 s long, past the 5 s an unkilled fight needs, so stopping has a record to
    // leave.
    hit(kMe, kBoss, 100, kT0 + 6000);
    c.pvp_start = kT0;
    close_fights_at_stop(c);
    EXPECT_EQ(c.fight_state, fight_state::ended);
    EXPECT_FALSE(c.pvp_start);
    EXPECT_EQ(take_finished_records(c).size(), 1u);
    // Taking the records empties the queue, so the same fight cannot be handed out twice.
    EXPECT_TRUE(c.finished_records.empty());
}

} // namespace
} // namespace zv
