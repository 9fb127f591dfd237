/*
 * Checks the fight bookkeeping helpers by filling a FightContext by hand, calling a helper and
 * comparing its answer or the tables it changed. The context is the shared state: owner links feed
 * the side and name questions, pending absorbs move into the recent hits, and the name, class and
 * buff tables are pruned at a bound. Times are passed in as plain numbers, so no clock is
 * involved. Later expectations in a test build on what earlier calls left behind.
 */
#include "boj/zpravy/fight_rules.hpp"

#include "podpora/fake_catalog_lookups.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace zv {
namespace {

// The first two ids are Shield without a recorded observation. For other ids the share of r
// decides once there are five observations: 4 of 5 gives Shield, 1 of 5 NotShield, and 2 of 5 lies
// between and stays Unknown.
TEST(ShieldEffect, FixedListAndObservations)
{
    FightContext ctx;
    EXPECT_EQ(is_shield_effect(ctx, 1232000031), ShieldAnswer::Shield);
    EXPECT_EQ(is_shield_effect(ctx, 1873000311), ShieldAnswer::Shield);
    EXPECT_EQ(is_shield_effect(ctx, 42), ShieldAnswer::Unknown);

    struct Case {
        std::uint32_t r, t;
        ShieldAnswer answer;
    };
    // 4 * 0x7000'0000 is 0x1'C000'0000, which 32 bits would cut to 0xC000'0000. The last row is an
    // even split, so it stays Unknown.
    const std::vector<Case> cases = {
        {4, 1, ShieldAnswer::Shield},
        {2, 3, ShieldAnswer::Unknown},
        {1, 4, ShieldAnswer::NotShield},
        {3, 1, ShieldAnswer::Unknown}, // four observations are too few
        {0, 0, ShieldAnswer::Unknown},
        // Counts whose 4r would wrap in 32 bits.
        {0x7000'0000, 1, ShieldAnswer::Shield},
        {1, 0x7000'0000, ShieldAnswer::NotShield},
        {std::numeric_limits<std::uint32_t>::max(), std::numeric_limits<std::uint32_t>::max(), ShieldAnswer::Unknown},
    };
    for (const auto& c : cases) {
        ctx.effect_observations[7] = EffectObservation{c.r, c.t};
        EXPECT_EQ(is_shield_effect(ctx, 7), c.answer) << c.r << "/" << c.t;
    }
}

// Entity 1 walks 1, 2, 3, 4 and stops there although 4 has an owner too. Entity 3 ends at 5 after
// two steps because 5 has no owner, and 100, without an entry, is its own owner.
TEST(Owner, FollowsAtMostThreeSteps)
{
    FightContext ctx;
    ctx.summon_owners = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {9, 9}};
    EXPECT_EQ(owner_of_entity(ctx, 1), 4u);
    EXPECT_EQ(owner_of_entity(ctx, 2), 5u);
    EXPECT_EQ(owner_of_entity(ctx, 3), 5u);
    EXPECT_EQ(owner_of_entity(ctx, 9), 9u);
    EXPECT_EQ(owner_of_entity(ctx, 100), 100u);
    ctx.summon_owners = {{1, 2}, {2, 1}};
    EXPECT_EQ(owner_of_entity(ctx, 1), 2u); // a loop stops after three steps
}

// The server group is the server word divided by 1000: 2005, 2100 and 2999 fall in group 2, 3001
// in group 3. 11 and 31 are nameless summons, judged through their owners 10 and 30.
struct SideFixture : ::testing::Test {
    FightContext ctx;
    void SetUp() override
    {
        ctx.own_entity = 10;
        ctx.own_server_known = true;
        ctx.own_server_word = 2005;
        ctx.entity_names = {{10, "Ja"}, {20, "Kamarad"}, {30, "Cizi"}, {40, "Domaci"}};
        ctx.party = {"Kamarad"};
        ctx.server_words = {{"Cizi", 3001}, {"Domaci", 2999}, {"Kamarad", 2100}};
        ctx.summon_owners = {{11, 10}, {31, 30}};
    }
};

// The relation is not symmetric: an unknown second entity counts as the same side, an unknown
// first one does not until character_entities lists it.
TEST_F(SideFixture, SameSide)
{
    EXPECT_EQ(same_side(ctx, 11, 10), 1);  // own summon
    EXPECT_EQ(same_side(ctx, 10, 30), 0);  // different server groups
    EXPECT_EQ(same_side(ctx, 31, 10), 0);
    EXPECT_EQ(same_side(ctx, 10, 40), 1);  // same group
    EXPECT_EQ(same_side(ctx, 10, 777), 1); // group of 777 unknown
    EXPECT_EQ(same_side(ctx, 777, 10), 0); // 777 is nobody we know
    ctx.character_entities.insert(777);
    EXPECT_EQ(same_side(ctx, 777, 10), 1);
    ctx.own_server_known = false;
    EXPECT_EQ(same_side(ctx, 10, 30), 1);
}

// Entity 10 gets its group from own_server_word, since "Ja" has no entry in server_words. Entity
// 30 has a stored name, yet as neither own nor party it gets no display name.
TEST_F(SideFixture, ServerGroupAndDisplayName)
{
    EXPECT_EQ(entity_server_group(ctx, 10), 2);
    EXPECT_EQ(entity_server_group(ctx, 30), 3);
    EXPECT_FALSE(entity_server_group(ctx, 777));
    EXPECT_EQ(entity_display_name(ctx, 10), "Ja");
    EXPECT_EQ(entity_display_name(ctx, 20), "Kamarad");
    EXPECT_FALSE(entity_display_name(ctx, 30));
    EXPECT_FALSE(entity_display_name(ctx, 11)); // summons have no name of their own
}

TEST_F(SideFixture, NameOrYou)
{
    using R = std::optional<NameAndSide>;
    EXPECT_EQ(entity_name_or_you(ctx, 10), (R{{"Ja", true}}));
    EXPECT_EQ(entity_name_or_you(ctx, 20), (R{{"Kamarad", true}}));
    EXPECT_EQ(entity_name_or_you(ctx, 30), (R{{"Cizi", false}}));
    EXPECT_EQ(entity_name_or_you(ctx, 40), R{});  // same server group outside the party
    EXPECT_EQ(entity_name_or_you(ctx, 777), R{}); // unknown
    // named_entities is a second source of names: 50 is missing from entity_names, yet its name
    // leads to server word 3001 and so to the other group. 51 has a name without a server word, so
    // its side cannot be told.
    ctx.named_entities[50] = "Cizi";
    EXPECT_EQ(entity_name_or_you(ctx, 50), (R{{"Cizi", false}}));
    ctx.named_entities[51] = "Bezslova";
    EXPECT_EQ(entity_name_or_you(ctx, 51), R{});
    ctx.entity_names.erase(10);
    EXPECT_EQ(entity_name_or_you(ctx, 10), (R{{"Ty", true}}));
}

// Hits that carry the time passed in are held back unless the flag is true; the others move over
// in their original order, with 0 in the two fields an absorb does not fill.
TEST(PendingHits, CommitKeepsCurrentTimeUnlessAll)
{
    FightContext ctx;
    ctx.pending_absorbs = {{100, 7, 50}, {200, 8, 60}, {100, 9, 70}};
    commit_pending_hits(ctx, 200, false);
    ASSERT_EQ(ctx.pending_absorbs.size(), 1u);
    EXPECT_EQ(ctx.pending_absorbs[0].attacker, 8u);
    ASSERT_EQ(ctx.recent_hits.size(), 2u);
    EXPECT_EQ(ctx.recent_hits[0], (RecentHit{100, 7, 0, 0, 50}));
    EXPECT_EQ(ctx.recent_hits[1], (RecentHit{100, 9, 0, 0, 70}));
    commit_pending_hits(ctx, 200, true);
    EXPECT_TRUE(ctx.pending_absorbs.empty());
    EXPECT_EQ(ctx.recent_hits.size(), 3u);
}

TEST(RecentHits, RingTrimsBySizeAndAge)
{
    FightContext ctx;
    for (std::uint64_t i = 0; i < 600; ++i)
        push_recent_hit(ctx, RecentHit{1000 + i, 1, 1, 1, 0});
    // Times run from 1000 to 1599, so keeping the newest 512 drops the first 88 and leaves 1088 in
    // front.
    EXPECT_EQ(ctx.recent_hits.size(), 512u);
    EXPECT_EQ(ctx.recent_hits.front().time, 1000u + 600 - 512);
    push_recent_hit(ctx, RecentHit{1000 + 599 + 10'000, 1, 1, 1, 0});
    EXPECT_EQ(ctx.recent_hits.front().time, 1599u); // exactly 10,000 ms older stays
    push_recent_hit(ctx, RecentHit{1000 + 600 + 10'000, 1, 1, 1, 0});
    EXPECT_EQ(ctx.recent_hits.front().time, 11'599u);
}

// A duration of 0 means no end, stored as the largest 64-bit time. Otherwise the end is the
// current time plus the duration, 1000 + 3000 = 4000.
TEST(ProtectiveBuffs, RegistrationRules)
{
    test::FakeCatalogLookups catalogs;
    catalogs.protective[500] = ProtectiveSkill{50, 10, 5};
    FightContext ctx;
    ctx.catalogs = &catalogs;

    register_protective_buff(ctx, BuffHeader{1, 2, 500, 0, 9}, 1000);
    ASSERT_TRUE(ctx.protective_buffs.contains(InstanceKey{1, 2}));
    EXPECT_EQ(ctx.protective_buffs.at(InstanceKey{1, 2}).end_time, std::numeric_limits<std::uint64_t>::max());
    register_protective_buff(ctx, BuffHeader{1, 2, 500, 3000, 9}, 1000);
    EXPECT_EQ(ctx.protective_buffs.at(InstanceKey{1, 2}).end_time, 4000u);
    register_protective_buff(ctx, BuffHeader{1, 2, 501, 3000, 9}, 1000); // not protective: the entry goes
    EXPECT_FALSE(ctx.protective_buffs.contains(InstanceKey{1, 2}));

    // A full registry of live buffs takes no new one; expired ones make room.
    for (std::uint64_t i = 0; i < 8192; ++i)
        ctx.protective_buffs[InstanceKey{100, i}] = ProtectiveBuff{9, 500, i < 10 ? 500u : 1'000'000u};
    // Ten of the 8192 entries ended at 500, before the current time 1000, so they are swept out:
    // 8192 - 10 + 1 = 8183.
    register_protective_buff(ctx, BuffHeader{1, 3, 500, 100, 9}, 1000);
    EXPECT_TRUE(ctx.protective_buffs.contains(InstanceKey{1, 3}));
    EXPECT_EQ(ctx.protective_buffs.size(), 8183u);
    // Nine more live buffs fill the registry to 8192 again, now with nothing expired to sweep.
    for (std::uint64_t i = 0; i < 9; ++i)
        ctx.protective_buffs[InstanceKey{200, i}] = ProtectiveBuff{9, 500, 1'000'000u};
    register_protective_buff(ctx, BuffHeader{1, 4, 500, 100, 9}, 1000);
    EXPECT_FALSE(ctx.protective_buffs.contains(InstanceKey{1, 4}));
    register_protective_buff(ctx, BuffHeader{1, 3, 500, 200, 9}, 1000); // replacing an existing key is fine
    EXPECT_EQ(ctx.protective_buffs.at(InstanceKey{1, 3}).end_time, 1200u);
}

TEST(Names, AssignMovesANameAndPrunesKeepingOwnAndParty)
{
    FightContext ctx;
    ctx.own_entity = 1;
    ctx.party = {"Parta"};
    assign_entity_name(ctx, 5, "Jmeno");
    assign_entity_name(ctx, 6, "Jmeno");
    EXPECT_FALSE(ctx.entity_names.contains(5));
    EXPECT_EQ(ctx.entity_names.at(6), "Jmeno");

    ctx.entity_names.clear();
    ctx.entity_names[1] = "Ja";
    ctx.entity_names[2] = "Parta";
    for (std::uint64_t i = 0; i < 4997; ++i)
        ctx.entity_names[100 + i] = "n" + std::to_string(i);
    assign_entity_name(ctx, 9, "Novy"); // 4999 names before: not above the bound
    EXPECT_EQ(ctx.entity_names.size(), 5000u);
    // Now 5000 names are stored before the call, so the table is cut to the own entity and the
    // party member, with the new name beside them.
    assign_entity_name(ctx, 10, "Dalsi");
    EXPECT_EQ(ctx.entity_names.size(), 3u);
    EXPECT_EQ(ctx.entity_names.at(1), "Ja");
    EXPECT_EQ(ctx.entity_names.at(2), "Parta");
    EXPECT_EQ(ctx.entity_names.at(10), "Dalsi");
}

// Codes 5 to 36 are accepted. The table is keyed by name, so pruning recognises the own entry
// through entity_names[own_entity].
TEST(ClassCodes, RangeAndPruning)
{
    FightContext ctx;
    ctx.own_entity = 1;
    ctx.entity_names[1] = "Ja";
    for (std::uint32_t code : {4u, 37u})
        register_class_code(ctx, "X", code);
    register_class_code(ctx, "X", std::nullopt);
    EXPECT_TRUE(ctx.class_codes.empty());
    register_class_code(ctx, "Ja", 5);
    register_class_code(ctx, "X", 36);
    EXPECT_EQ(ctx.class_codes.size(), 2u);
    for (std::uint32_t i = 0; i < 4998; ++i)
        ctx.class_codes["n" + std::to_string(i)] = 9;
    register_class_code(ctx, "Novy", 12);
    EXPECT_EQ(ctx.class_codes.size(), 2u);
    EXPECT_EQ(ctx.class_codes.at("Ja"), 5u);
    EXPECT_EQ(ctx.class_codes.at("Novy"), 12u);
}

// A rename needs an entity record, a new template that differs from the recorded one and no dummy
// mark. The result points at the element inside finished_records, so a change through it changes
// the queue.
TEST(Templates, RenameAndAdoptRules)
{
    test::FakeCatalogLookups catalogs;
    catalogs.bosses_by_template[{3'000'000, 0}] = "Boss";
    FightContext ctx;
    ctx.catalogs = &catalogs;
    Zaznam queued;
    queued.sablona = 2'000'000;
    ctx.finished_records.push_back(queued);
    EXPECT_EQ(queued_record_to_rename(ctx, 5, 2'500'000), nullptr); // no entity record
    ctx.entities[5] = EntityRecord{std::nullopt, 0, 2'000'000, 0, 0, 0};
    EXPECT_EQ(queued_record_to_rename(ctx, 5, 2'500'000), &ctx.finished_records.back());
    EXPECT_EQ(queued_record_to_rename(ctx, 5, 2'000'000), nullptr); // same as the killed template
    ctx.entities[5].dummy = 1;
    EXPECT_EQ(queued_record_to_rename(ctx, 5, 2'500'000), nullptr);

    EXPECT_TRUE(may_adopt_template(ctx, 2'500'000, EntityRecord{std::nullopt, 0, 2'000'000, 0, 0, 0}));
    EXPECT_FALSE(may_adopt_template(ctx, 2'500'000, EntityRecord{std::nullopt, 0, 3'000'000, 0, 0, 0})); // a boss
    EXPECT_FALSE(may_adopt_template(ctx, 2'000'000, EntityRecord{std::nullopt, 0, 2'000'000, 0, 0, 0}));

    EXPECT_TRUE(is_not_training_dummy(std::nullopt));
    EXPECT_TRUE(is_not_training_dummy(TargetClass{"boss", "B"}));
    EXPECT_FALSE(is_not_training_dummy(TargetClass{"figurina", "F"}));
}

} // namespace
} // namespace zv
