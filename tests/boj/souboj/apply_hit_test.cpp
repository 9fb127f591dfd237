/*
 * Feeds single hits and heals into the running fight and checks what is booked, to whom, and when
 * a fight opens, changes target or starts over. Each hit is judged against what earlier ones left
 * behind: the target, the fight's start, known HP, names, owners and pending absorbs. The order
 * and times of the calls are therefore part of each test. Times are milliseconds from kT0, and
 * tests with a table of cases call fresh() first so that no case inherits a fight. Results are
 * read from the tallies, which are kept by player name.
 */
#include "boj/souboj/tallies.hpp"

#include "boj/zpravy/normalizace.hpp"

#include "boj/souboj/tally_fixture.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

using namespace test;

using ApplyHit = TallyFixture;

TEST_F(ApplyHit, SelfHealRightAfterAnAppearanceIsAnEcho)
{
    struct Case {
        std::uint64_t since_appearance;
        std::uint64_t booked;
    };
    // The limit is 2000 ms: at 1999 the heal is dropped, at 2000 it counts. Healer and receiver
    // are the same player, so the 700 appears both as healing given and as healing received.
    for (const auto& k : {Case{1999, 0}, Case{2000, 700}}) {
        fresh();
        hit(kMe, kBoss, 100, kT0); // open a fight
        // Set backwards from the heal's time, kT0 + 10, so the distance is exactly the case's
        // value.
        c.appearance_times[kMe] = kT0 + 10 - k.since_appearance;
        apply_hit(c, HitEvent{kMe, kMe, 700, 0, 1'100'000'200, 0, 1, 1}, kT0 + 10);
        EXPECT_EQ(tally("Ja").healing, k.booked) << k.since_appearance;
        EXPECT_EQ(tally("Ja").healing_received, k.booked) << k.since_appearance;
    }
}

TEST_F(ApplyHit, OrdinaryMobCountsOnlyInAllFightsMode)
{
    // Outside all-fights mode the hit leaves only its time behind. That is why the tally below is
    // 500 and not 1000 after the second hit.
    hit(kMe, kMob, 500, kT0);
    EXPECT_FALSE(c.fight_start);
    EXPECT_TRUE(c.tallies.empty());
    EXPECT_EQ(c.last_ordinary_mob_hit, kT0);

    c.all_fights = true;
    hit(kMe, kMob, 500, kT0 + 100);
    EXPECT_EQ(c.fight_start, kT0 + 100);
    EXPECT_FALSE(c.target); // a mob never becomes the target
    EXPECT_EQ(tally("Ja").damage, 500u);
    // A target can be set late: the strong enemy fills the empty place without restarting the
    // fight that the mob opened.
    hit(kMe, kStrong, 300, kT0 + 200);
    EXPECT_EQ(c.target, kStrong);
    EXPECT_EQ(c.fight_start, kT0 + 100); // the same fight
}

TEST_F(ApplyHit, DamageHitTallies)
{
    hit(kMe, kBoss, 1000, kT0, kGladiatorSkill, 1);
    // Periodic damage counts as a hit, but it cannot be critical, so it stays out of
    // crit_eligible_hits: three hits, two eligible. It is booked before an earlier-timed hit to
    // show that last_damage_time keeps the maximum.
    apply_hit(c, HitEvent{kMe, kBoss, 300, 0, 1'100'000'300, 0, 1, 0}, kT0 + 2500); // periodic damage
    // A hit whose skill has no row still adds its 200 to the total (1000 + 300 + 200 = 1500) but
    // makes no per-skill entry.
    hit(kMe, kBoss, 200, kT0 + 1000, 11'340'028);
    const auto& t = tally("Ja");
    EXPECT_EQ(t.damage, 1500u);
    EXPECT_EQ(t.hits, 3u);
    EXPECT_EQ(t.critical_hits, 1u);
    EXPECT_EQ(t.crit_eligible_hits, 2u);
    EXPECT_EQ(t.first_damage_time, kT0);
    EXPECT_EQ(t.last_damage_time, kT0 + 2500); // the latest, not the last booked
    EXPECT_EQ(t.per_skill_damage.size(), 2u); // 11340028 has no skill row
    EXPECT_EQ(t.per_skill_damage.at(11'020'000).critical_hits, 1u);
    EXPECT_EQ(t.per_skill_damage.at(normalize_skill_id(1'100'000'300)).crit_eligible_hits, 0u);
    EXPECT_EQ(c.hit_log.size(), 3u);
    EXPECT_EQ(c.damage_ring.size(), 3u);
    EXPECT_TRUE(c.entities.at(kBoss).from_hp); // engaged
}

TEST_F(ApplyHit, EffectiveDamageIsCappedByTheKnownHp)
{
    // Effective damage is what the target still had to lose: 800 against 500 HP gives 500 and
    // leaves 0, so the next 100 add nothing effective. Plain damage is not capped.
    c.entities[kStrong].hp = 500;
    hit(kMe, kStrong, 800, kT0);
    EXPECT_EQ(tally("Ja").damage, 800u);
    EXPECT_EQ(tally("Ja").effective_damage, 500u);
    EXPECT_EQ(c.entities.at(kStrong).hp, 0u);
    hit(kMate, kStrong, 100, kT0 + 10);
    EXPECT_EQ(tally("Kamarad").effective_damage, 0u);
    EXPECT_EQ(tally("Kamarad").damage, 100u);
}

// A killed fight stays readable until something really new begins. Without this rule a late tick
// on the corpse would replace the finished result with a new fight of 50 damage.
TEST_F(ApplyHit, AfterAKillTheDeadTargetStartsNothing)
{
    hit(kMe, kStrong, 800, kT0);
    end_fight(c, true);
    hit(kMe, kStrong, 50, kT0 + 100); // a late periodic tick
    EXPECT_EQ(c.fight_state, fight_state::killed);
    EXPECT_EQ(tally("Ja").damage, 800u);

    // The flag is what allows the same target to open a fight again. The new tally holds 60 and
    // not 860, so the old one was cleared.
    c.target_alive_again = true;
    hit(kMe, kStrong, 60, kT0 + 200);
    EXPECT_EQ(c.fight_state, fight_state::open);
    EXPECT_EQ(c.fight_start, kT0 + 200);
    EXPECT_EQ(tally("Ja").damage, 60u);

    end_fight(c, true);
    hit(kMate, kBoss, 70, kT0 + 300); // another target: a new fight with fresh tallies
    EXPECT_EQ(c.target, kBoss);
    EXPECT_FALSE(c.tallies.contains("Ja"));
    EXPECT_EQ(tally("Kamarad").damage, 70u);
}

TEST_F(ApplyHit, TargetSwitchByRankAndByNeglect)
{
    struct Case {
        const char* name;
        std::uint64_t first, second, gap;
        bool switched;
    };
    // A higher rank takes over at once, while an equal or lower one must wait until the current
    // target has gone unhit for more than 30,000 ms. The limit itself still holds the target.
    const std::vector<Case> cases = {
        {"boss outranks a strong target", kStrong, kBoss, 10, true},
        {"strong joins a boss fight", kBoss, kStrong, 10, false},
        {"boss unhit for 30,000 ms still holds", kBoss, kStrong, 30'000, false},
        {"boss unhit for 30,001 ms is left", kBoss, kStrong, 30'001, true},
        {"a dummy does not outrank", kStrong, kDummy, 10, false},
    };
    for (const auto& k : cases) {
        fresh();
        hit(kMe, k.first, 100, kT0);
        hit(kMate, k.second, 200, kT0 + k.gap);
        // A switch is a new fight: it starts at the second hit and the first player's tally is
        // gone. Without a switch both players stay in the old one.
        EXPECT_EQ(c.target, k.switched ? k.second : k.first) << k.name;
        EXPECT_EQ(c.fight_start, k.switched ? kT0 + k.gap : kT0) << k.name;
        EXPECT_EQ(c.tallies.contains("Ja"), !k.switched) << k.name;
    }
}

TEST_F(ApplyHit, IdleFightEndsAtTheNextHitAfterItsTimeout)
{
    struct Case {
        std::uint64_t target;
        std::uint64_t gap;
        bool new_fight;
    };
    // The timeout depends on the target: 30,000 ms, or 8000 for a dummy, both inclusive. At 8001
    // the second hit opens a fight of its own, so the tally shows 100 instead of 200. No tick runs
    // here; the hit itself finds that the old fight is over.
    for (const auto& k : {Case{kStrong, 30'000, false}, Case{kStrong, 30'001, true}, Case{kDummy, 8000, false},
                          Case{kDummy, 8001, true}}) {
        fresh();
        hit(kMe, k.target, 100, kT0);
        hit(kMe, k.target, 100, kT0 + k.gap);
        EXPECT_EQ(c.fight_start, k.new_fight ? kT0 + k.gap : kT0) << k.target << " " << k.gap;
        EXPECT_EQ(tally("Ja").damage, k.new_fight ? 100u : 200u) << k.target << " " << k.gap;
    }
}

TEST_F(ApplyHit, HitLogStopsGrowingButTalliesCount)
{
    // One hit more than the log holds: entry 8193 is left out, while the damage still includes it.
    for (int i = 0; i < 8193; ++i)
        hit(kMe, kBoss, 1, kT0);
    EXPECT_EQ(c.hit_log.size(), 8192u);
    EXPECT_EQ(tally("Ja").damage, 8193u);
}

TEST_F(ApplyHit, HealsReceivedAndTheirSources)
{
    hit(kMe, kBoss, 100, kT0);
    // Healers 0..64 by effect heals: the 65th is not listed, its healing still counts.
    for (std::uint64_t i = 0; i < 65; ++i) {
        const std::uint64_t healer = 500 + i;
        // Each healer needs its own name, because unknown ones share the "?" entry and the list
        // would never reach its limit of 64.
        c.entity_names[healer] = "Lecitel" + std::to_string(i);
        effect_heal(healer, kMe, 10, kT0 + 1);
    }
    EXPECT_EQ(tally("Ja").heal_sources.size(), 64u);
    EXPECT_EQ(tally("Ja").healing_received, 650u);

    // A direct hit of a class skill on a member is a heal; of another skill it is nothing.
    hit(kMate, kMe, 40, kT0 + 2, 17'010'000);
    hit(kMate, kMe, 40, kT0 + 2, 1234);
    // 650 + 40: the full source list does not stop new healing from being counted.
    EXPECT_EQ(tally("Ja").healing_received, 690u);
    EXPECT_EQ(tally("Kamarad").healing, 40u);
    // An unknown healer's effect heal is credited to "?".
    effect_heal(999, kMate, 5, kT0 + 3);
    EXPECT_EQ(tally("Kamarad").heal_sources.at("?"), 5u);
}

TEST_F(ApplyHit, HitsOnMeFeedTheRecentHitRing)
{
    // An absorb reported ahead of its hit waits here. The hit takes it, is stored as 1000 - 200 =
    // 800 taken with 200 absorbed, and removes it, so no later hit can use it again.
    c.pending_absorbs.push_back(PendingAbsorb{kT0, kStranger, 200});
    hit(kStranger, kMe, 1000, kT0, 777);
    ASSERT_EQ(c.recent_hits.size(), 1u);
    EXPECT_EQ(c.recent_hits.back(), (RecentHit{kT0, kStranger, 800, 777, 200}));
    EXPECT_TRUE(c.pending_absorbs.empty());

    hit(kMate, kMe, 1000, kT0 + 1, 777); // a party member's hit is no attack
    hit(kStranger, kMe, 300, kT0 + 2, 778, 0, 300); // wholly absorbed: nothing taken
    EXPECT_EQ(c.recent_hits.size(), 1u);
    // The absorbed part can also come with the hit: 300 - 100 = 200 taken. The last field stays 0
    // because no pending absorb was used.
    hit(kStranger, kMe, 300, kT0 + 3, 779, 0, 100);
    EXPECT_EQ(c.recent_hits.back(), (RecentHit{kT0 + 3, kStranger, 200, 779, 0}));
}

TEST_F(ApplyHit, AbsorbedPartsOfHitsOnMembersDuringAFight)
{
    hit(kStranger, kMate, 500, kT0, 777, 1, 200); // no fight yet: not booked
    EXPECT_FALSE(c.tallies.contains("Kamarad"));
    hit(kMe, kBoss, 100, kT0);
    hit(kStranger, kMate, 500, kT0 + 1, 777, 1, 200);
    // Only the second hit's 200 is here; the one before the fight was not added afterwards.
    EXPECT_EQ(tally("Kamarad").absorbed, 200u);
    const auto& s = tally("Kamarad").per_skill_absorbed.at(normalize_skill_id(777));
    EXPECT_EQ(s.amount, 200u);
    EXPECT_EQ(s.critical_hits, 1u);
}

TEST_F(ApplyHit, ClassSkillUsersAndOtherAttackers)
{
    hit(kMe, kBoss, 100, kT0);
    // A class skill marks its user as a player. Without a known name the entity goes to
    // other_attackers instead of getting a tally, so only "Ja" has one at the end.
    hit(300, kBoss, 100, kT0 + 1, kTemplarSkill); // unnamed player: counted apart
    hit(301, kBoss, 100, kT0 + 1, 19'005'000);   // no class skill
    hit(302, kBoss, 100, kT0 + 1, 2'015'000);    // short heal range: no user mark
    EXPECT_TRUE(c.character_entities.contains(300));
    EXPECT_FALSE(c.character_entities.contains(301));
    EXPECT_FALSE(c.character_entities.contains(302));
    EXPECT_EQ(c.other_attackers, (std::unordered_set<std::uint64_t>{300}));
    EXPECT_EQ(c.tallies.size(), 1u);
}

TEST_F(ApplyHit, SummonsAreBookedToTheirOwner)
{
    // The owner must be known before the hit, since booking looks it up at that moment.
    c.summon_owners[400] = kMate;
    hit(400, kBoss, 250, kT0);
    EXPECT_EQ(tally("Kamarad").damage, 250u);
    // A named entity that carries a member's name counts for that member.
    c.named_entities[401] = "Kamarad";
    hit(401, kBoss, 50, kT0 + 1);
    EXPECT_EQ(tally("Kamarad").damage, 300u);
}

// The window moves with the newest hit: at kT0 + 10,001 the first hit is 10,001 ms old and leaves,
// so the ring holds 2 and 3. The tally is not windowed and keeps 1 + 5 + 2 + 3 = 11.
TEST_F(ApplyHit, DamageRingKeepsTenSecondsOfHitsOnTheTarget)
{
    hit(kMe, kBoss, 1, kT0);
    hit(kMe, kStrong, 5, kT0 + 1); // not the target: tallied, not in the ring
    hit(kMe, kBoss, 2, kT0 + 10'000);
    hit(kMe, kBoss, 3, kT0 + 10'001);
    ASSERT_EQ(c.damage_ring.size(), 2u);
    EXPECT_EQ(c.damage_ring.front().amount, 2u);
    EXPECT_EQ(tally("Ja").damage, 11u);
}

} // namespace
} // namespace zv
