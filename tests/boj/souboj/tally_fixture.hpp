/*
 * Ties one FightContext to fake catalogs and offers short helpers that turn a few numbers into a
 * HitEvent for apply_hit. Tests send damage through hit and healing through effect_heal, then read
 * the totals by player name with tally. Both helpers work on the same context, so results add up
 * until fresh is called.
 */
#pragma once
// A small fight context for the tally tests: the user, one party member, a
// boss, a strong monster, an ordinary mob and a training dummy.

#include "boj/souboj/tallies.hpp"
#include "boj/zpravy/fight_context.hpp"

#include "podpora/fake_catalog_lookups.hpp"

#include <gtest/gtest.h>

namespace zv::test {

inline constexpr std::uint64_t kMe = 10;
inline constexpr std::uint64_t kMate = 20;
inline constexpr std::uint64_t kBoss = 100;
inline constexpr std::uint64_t kStrong = 101;
inline constexpr std::uint64_t kMob = 102;
inline constexpr std::uint64_t kDummy = 103;
inline constexpr std::uint64_t kStranger = 104; // an unnamed monster hitting us
inline constexpr std::uint32_t kGladiatorSkill = 11'020'001;
inline constexpr std::uint32_t kTemplarSkill = 12'030'001;
inline constexpr std::uint64_t kT0 = 1'000'000;

struct TallyFixture : ::testing::Test {
    FightContext c;
    FakeCatalogLookups catalogs;

    void SetUp() override
    {
        c.catalogs = &catalogs;
        c.own_entity = kMe;
        c.entity_names[kMe] = "Ja";
        c.entity_names[kMate] = "Kamarad";
        c.party = {"Kamarad"};
        // The key 5000 matches the third value of the kBoss record below, which is what ties that
        // entity to a boss name. The other three records have no entry here.
        catalogs.bosses_by_template[{5000, 0}] = "Drak";
        c.entities[kBoss] = EntityRecord{std::nullopt, 10'000'000, 5000, 0, 0, 0};
        c.entities[kStrong] = EntityRecord{std::nullopt, 3'000'000, 6000, 0, 0, 0};
        c.entities[kMob] = EntityRecord{std::nullopt, 1000, 7000, 0, 0, 0};
        c.entities[kDummy] = EntityRecord{std::nullopt, 1'000'000, 2'400'032, 0, 0, 0};
    }

    // Back to the fixture's starting context, for tables of cases.
    void fresh()
    {
        // Replacing the context also drops its catalogs pointer, so SetUp has to run again to link
        // it and to refill both objects.
        c = FightContext{};
        catalogs = FakeCatalogLookups{};
        SetUp();
    }

    void hit(std::uint64_t source, std::uint64_t target, std::uint64_t amount, std::uint64_t now,
             std::uint32_t skill = kGladiatorSkill, std::uint8_t critical = 0, std::uint64_t absorbed = 0)
    {
        apply_hit(c, HitEvent{source, target, amount, absorbed, skill, critical, 0, 0}, now);
    }
    void effect_heal(std::uint64_t source, std::uint64_t target, std::uint64_t amount, std::uint64_t now,
                     std::uint32_t effect = 1'100'000'200)
    {
        apply_hit(c, HitEvent{source, target, amount, 0, effect, 0, 1, 1}, now);
    }
    // at throws when the name has no tally yet, so a test that expects no entry has to look in
    // c.tallies itself.
    const PlayerTally& tally(const std::string& name) const { return c.tallies.at(name); }
};

} // namespace zv::test
