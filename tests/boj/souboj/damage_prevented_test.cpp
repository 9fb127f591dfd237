// The credit of protective buffs for the damage they kept off their bearer.
#include "boj/souboj/tallies.hpp"

#include "boj/souboj/tally_fixture.hpp"

#include <gtest/gtest.h>

#include <map>

namespace zv {
namespace {

using namespace test;

// One buff on its bearer, as a row in the case tables. The caster gets the credit, which may be
// the bearer itself or a summon standing in for its owner.
struct Buff {
    std::uint64_t target;
    std::uint64_t instance;
    std::uint64_t caster;
    std::uint32_t effect;
    // The largest possible time, so a row that gives no end never expires during a test.
    std::uint64_t end = ~0ULL;
};

// What one player is credited with, split by whether the buff protected its own caster or someone
// else. The defaulted comparison lets whole maps be compared at once.
struct Credit {
    std::uint64_t self = 0;
    std::uint64_t others = 0;
    friend bool operator==(const Credit&, const Credit&) = default;
};

struct DamagePrevented : TallyFixture {
    void SetUp() override
    {
        TallyFixture::SetUp();
        // The key is the effect on the bearer and the first value the skill it is booked under;
        // then come the percent against monsters and the percent between players. Only effect 900
        // and its twin 905 have two different percents, so those can show which one was used.
        catalogs.protective[900] = ProtectiveSkill{9000, 30, 10};
        catalogs.protective[901] = ProtectiveSkill{9100, 20, 20};
        catalogs.protective[902] = ProtectiveSkill{9200, 50, 50};
        catalogs.protective[903] = ProtectiveSkill{9300, 100, 100};
        catalogs.protective[904] = ProtectiveSkill{9400, 0, 0};
        catalogs.protective[905] = ProtectiveSkill{9000, 30, 10}; // another effect of the same skill
        c.summon_owners[400] = kMate;
    }
    // Buffs are stored by bearer and instance, so two on one bearer need different instance
    // numbers; with the same pair the later one replaces the earlier.
    void place(const std::vector<Buff>& buffs)
    {
        for (const auto& b : buffs)
            c.protective_buffs[InstanceKey{b.target, b.instance}] = ProtectiveBuff{b.caster, b.effect, b.end};
    }
    // Players without credit are left out. An empty map therefore means that nobody was credited,
    // even though "Ja" has a tally from opening the fight.
    std::map<std::string, Credit> credits() const
    {
        std::map<std::string, Credit> out;
        for (const auto& [name, t] : c.tallies)
            if (t.prevented_self != 0 || t.prevented_others != 0)
                out[name] = Credit{t.prevented_self, t.prevented_others};
        return out;
    }
};

TEST_F(DamagePrevented, CreditsPerCasterInPve)
{
    struct Case {
        const char* name;
        std::vector<Buff> buffs;
        std::uint64_t attacker, target, amount;
        std::map<std::string, Credit> expected;
    };
    // The amount is what got through, so the full hit is worked out backwards: 700 / 0.7 = 1000,
    // thus 300 prevented. For 20 % and 50 % together, 1000 / (0.8 * 0.5) = 2500 and 1500 was
    // prevented, shared by the logarithms of 0.8 and 0.5 as 365 and 1135. At 100 % that division
    // has no answer, so there is no credit.
    const std::vector<Case> cases = {
        {"30 % on a member, cast by me", {{kMate, 1, kMe, 900}}, kBoss, kMate, 700, {{"Ja", {0, 300}}}},
        {"cast by the bearer itself", {{kMate, 1, kMate, 900}}, kBoss, kMate, 700, {{"Kamarad", {300, 0}}}},
        {"cast by the bearer's summon", {{kMate, 1, 400, 900}}, kBoss, kMate, 700, {{"Kamarad", {300, 0}}}},
        {"20 % and 50 %", {{kMate, 1, kMe, 901}, {kMate, 2, kMate, 902}}, kBoss, kMate, 1000,
         {{"Ja", {0, 365}}, {"Kamarad", {1135, 0}}}},
        {"100 % gives no credit", {{kMate, 1, kMe, 903}}, kBoss, kMate, 1000, {}},
        {"0 % alone gives none", {{kMate, 1, kMe, 904}}, kBoss, kMate, 1000, {}},
        {"0 % beside 30 % is skipped", {{kMate, 1, kMate, 904}, {kMate, 2, kMe, 900}}, kBoss, kMate, 700,
         {{"Ja", {0, 300}}}},
        {"one skill from two casters is one share", {{kMate, 1, kMe, 900}, {kMate, 2, kMate, 905}}, kBoss, kMate, 700,
         {{"Ja", {0, 300}}}},
        {"an expired buff", {{kMate, 1, kMe, 900, kT0 + 5}}, kBoss, kMate, 700, {}},
        {"a buff on someone else", {{kMe, 1, kMe, 900}}, kBoss, kMate, 700, {}},
        {"a hit from our own side", {{kMate, 1, kMe, 900}}, kMe, kMate, 700, {}},
        {"a heal-free hit of 0", {{kMate, 1, kMe, 900}}, kBoss, kMate, 0, {}},
    };
    for (const auto& k : cases) {
        fresh();
        // Credit reaches the tallies only while a fight is open, so this hit must come before the
        // one under test.
        hit(kMe, kBoss, 1, kT0); // the fight
        place(k.buffs);
        // The expired case ends at exactly this time, kT0 + 5, so a buff no longer counts at its
        // end time.
        hit(k.attacker, k.target, k.amount, kT0 + 5, 777);
        EXPECT_EQ(credits(), k.expected) << k.name;
    }
}

// Entries are kept by skill (9100), not by effect (901). Rounding happens at each hit: 365 + 365 =
// 730 and 1135 + 1135 = 2270, whereas rounding the unrounded sums would give 731 and 2269.
TEST_F(DamagePrevented, PerSkillEntriesUnderTheProtectiveSkill)
{
    hit(kMe, kBoss, 1, kT0);
    place({{kMate, 1, kMe, 901}, {kMate, 2, kMe, 902}});
    hit(kBoss, kMate, 1000, kT0 + 1, 777);
    hit(kBoss, kMate, 1000, kT0 + 2, 777);
    const auto& skills = tally("Ja").per_skill_prevented;
    ASSERT_EQ(skills.size(), 2u);
    EXPECT_EQ(skills.at(9100).amount, 730u);
    EXPECT_EQ(skills.at(9100).hits, 2u);
    EXPECT_EQ(skills.at(9200).amount, 2270u);
}

TEST_F(DamagePrevented, NeitherFightNorPvpMeansNoCredit)
{
    // The buff is valid and the hit real, yet nothing is booked, because there is no open fight or
    // PvP episode to hold the credit.
    place({{kMate, 1, kMe, 900}});
    hit(kBoss, kMate, 700, kT0, 777);
    EXPECT_TRUE(credits().empty());
    EXPECT_TRUE(c.pvp_side_rows.empty());
}

TEST_F(DamagePrevented, EnemyPlayerHitsUseThePvpPercentAndCreditTheSideRow)
{
    // The attacker counts as an enemy player through its server word: its name leads to 3005,
    // which differs from our own 2001.
    c.own_server_known = true;
    c.own_server_word = 2001;
    c.entity_names[600] = "Cizi";
    c.server_words["Cizi"] = 3005;
    c.server_words["Kamarad"] = 2002; // else the enemy counts as our side
    place({{kMate, 1, kMe, 900}});
    hit(600, kMate, 1000, kT0, 777); // opens the episode; not yet current before this hit
    // The hit that opens the episode earns no credit itself, so the row appears only with the
    // second one.
    EXPECT_EQ(c.pvp_side_rows.contains("Ja"), false);
    hit(600, kMate, 1000, kT0 + 1, 777);
    EXPECT_EQ(c.pvp_side_rows.at("Ja").prevented_others, 111u); // 10 %: 1000 / 0.9 - 1000
    EXPECT_TRUE(credits().empty()); // no fight open

    // From here one hit is credited in two places. The tally starts with this fight and holds 111,
    // while the side row has been adding up since the episode began: 111 + 111 = 222.
    hit(kMe, kBoss, 1, kT0 + 2); // with a fight the tally gets the PvP credit too
    hit(600, kMate, 1000, kT0 + 3, 777);
    EXPECT_EQ(tally("Ja").prevented_others, 111u);
    EXPECT_EQ(c.pvp_side_rows.at("Ja").prevented_others, 222u);
}

} // namespace
} // namespace zv
