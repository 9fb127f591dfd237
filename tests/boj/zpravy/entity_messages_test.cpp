/*
 * Feeds single messages about entities, party and zone to decode_combat_message and checks the
 * fight context they change. The messages decide who the own player is, what each entity is and
 * how much HP it has. HP changes in turn drive the fight: they end it, correct booked damage,
 * build the death recap and record PvP kills. Most tests write the starting state straight into
 * the context, then send one or two messages on either side of a limit. Several results need a
 * known earlier HP, so the order of messages matters.
 */
#include "boj/zpravy/combat_decoder.hpp"

#include "boj/souboj/tallies.hpp"
#include "boj/zpravy/fight_rules.hpp"

#include "podpora/combat_payloads.hpp"
#include "podpora/fake_catalog_lookups.hpp"
#include "podpora/payload_builder.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

constexpr std::uint64_t kNow = 100'000;

struct EntityFixture : ::testing::Test {
    FightContext ctx;
    test::FakeCatalogLookups catalogs;
    void SetUp() override { ctx.catalogs = &catalogs; }
    // Calls the combat decoder directly, without the dispatcher. A test about elapsed time passes
    // its own now; otherwise all messages share one moment.
    void feed(const GameMessage& m, std::uint64_t now = kNow) { decode_combat_message(ctx, m, now); }
    // Sets only the fight's own fields. The target has no entity record yet, so a test that needs
    // its HP or template must add one.
    void open_fight_on(std::uint64_t target)
    {
        ctx.fight_start = 1000;
        ctx.fight_state = fight_state::open;
        ctx.target = target;
    }
    // An episode that a zone change may close; closing it keeps its summary.
    void open_pvp_episode()
    {
        ctx.pvp_start = 500;
        ctx.last_pvp_activity = 600;
    }
    // Both parts are needed: a cleared start alone would not show that the episode left a summary.
    bool pvp_episode_closed() const { return !ctx.pvp_start && ctx.last_pvp_summary.has_value(); }
};

TEST_F(EntityFixture, ThreeVotesMakeTheOwnEntity)
{
    feed(test::entity_marker(7, 1));
    feed(test::entity_marker(8, 3));
    feed(test::entity_marker(7, 3));
    // Markers 1 and 3 both count as votes, so entities 7 and 8 now have two each. Three are
    // needed, and the next valid vote for 7 decides.
    feed(test::entity_marker(8, 1));
    EXPECT_FALSE(ctx.own_entity);
    feed(test::entity_marker(7, 2)); // marker 2 is no vote
    EXPECT_FALSE(ctx.own_entity);
    feed(test::entity_marker(7, 1));
    EXPECT_EQ(ctx.own_entity, 7u);
    // An entity without a name gets this default; the next test shows that a known name is kept.
    EXPECT_EQ(ctx.entity_names.at(7), "Ty");
    EXPECT_TRUE(ctx.own_id_votes.empty());
    feed(test::entity_marker(8, 1)); // no more votes once known
    EXPECT_TRUE(ctx.own_id_votes.empty());
}

TEST_F(EntityFixture, VoteOnANamedEntityKeepsItsName)
{
    ctx.entity_names[7] = "Hrdina";
    for (int i = 0; i < 3; ++i)
        feed(test::entity_marker(7, 1));
    EXPECT_EQ(ctx.entity_names.at(7), "Hrdina");
}

TEST_F(EntityFixture, VoteMapIsBounded)
{
    // Fills the map to its limit of 20,000. The next vote for a new entity empties it, and only
    // that vote remains.
    for (std::uint64_t i = 0; i < 20'000; ++i)
        ctx.own_id_votes[100'000 + i] = 1;
    feed(test::entity_marker(7, 1));
    EXPECT_EQ(ctx.own_id_votes.size(), 1u);
    EXPECT_EQ(ctx.own_id_votes.at(7), 1u);
}

TEST_F(EntityFixture, HpListReadOnlyUpToSixteenEntries)
{
    ctx.own_entity = 7;
    // Sixteen entries of type 1, which is not HP, push the HP entry to place 17, where it is not
    // read. The same type in place 16 is read and gives 800.
    std::vector<std::pair<std::uint8_t, std::uint32_t>> entries(16, {1, 5});
    entries.push_back({0, 900});
    feed(test::entity_state(7, entries));
    EXPECT_FALSE(ctx.own_hp);
    EXPECT_TRUE(ctx.last_hp.empty());
    entries[15] = {0, 800};
    feed(test::entity_state(7, entries));
    EXPECT_EQ(ctx.own_hp, 800u);
    // Entries that do not fit are not read: a count of 3 with one entry present.
    auto partial = test::PayloadBuilder{}.varint(7).u8(2).u8(3).u8(0).u32le(600).u8(0).u16le(1).message(141);
    // The second entry has only two of its four value bytes and the third is absent. The first is
    // complete and still gives 600.
    feed(partial);
    EXPECT_EQ(ctx.own_hp, 600u);
}

TEST_F(EntityFixture, LastHpMapClearedAbove800)
{
    // Entity 7 becomes the entry that takes the map past 800. The whole map is then cleared,
    // including the one just added.
    for (std::uint64_t i = 0; i < 800; ++i)
        ctx.last_hp[10'000 + i] = 1;
    feed(test::entity_hp(7, 5));
    EXPECT_TRUE(ctx.last_hp.empty());
}

TEST_F(EntityFixture, OwnDeathBuildsRecapOnlyAfterKnownNonZeroHp)
{
    ctx.own_entity = 7;
    ctx.recent_hits.push_back(RecentHit{kNow - 10, 50, 500, 3, 0});
    // No earlier HP is known, so a first reading of 0 is not taken as a death. Only the step from
    // 1000 to 0 below is one.
    feed(test::entity_hp(7, 0));
    EXPECT_FALSE(ctx.last_death);
    EXPECT_FALSE(ctx.own_death_time);
    feed(test::entity_hp(7, 1000));
    feed(test::entity_hp(7, 0));
    ASSERT_TRUE(ctx.last_death);
    EXPECT_EQ(ctx.own_death_time, kNow);
    EXPECT_EQ(ctx.last_death->celkem, 500u);
    EXPECT_TRUE(ctx.recent_hits.empty());
}

// One HP reading of the target compared with the damage logged since the last one. In
// damage_after, 1,000,000 means that nothing is corrected.
struct CorrectionCase {
    const char* name;
    std::uint64_t gap_ms;
    std::size_t logged;
    std::uint64_t new_hp;
    std::uint64_t damage_after;
};

TEST_F(EntityFixture, HpDropCorrection)
{
    // 1,000,000 logged damage in equal parts; the target's HP falls from 1,000,000 to new_hp.
    const std::vector<CorrectionCase> cases = {
        {"drop of 400,000: 600,000 excess taken back", 3000, 20, 600'000, 400'000},
        {"sample too soon", 2999, 20, 600'000, 1'000'000},
        {"too few hits logged", 3000, 19, 600'000, 1'000'000},
        {"excess exactly half", 3000, 20, 500'000, 1'000'000},
        {"HP rose", 3000, 20, 1'000'001, 1'000'000},
    };
    for (const auto& c : cases) {
        FightContext fresh;
        fresh.catalogs = &catalogs;
        fresh.fight_start = 1000;
        fresh.fight_state = fight_state::open;
        fresh.target = 9;
        fresh.entities[9] = EntityRecord{1'000'000, 2'000'000, 0, 0, 0, 0};
        fresh.target_hp_sample = TargetHpSample{9, kNow - c.gap_ms, 1'000'000};
        // This division can lose a remainder: 19 hits of 52,631 make 999,989. Unchanged cases are
        // therefore compared with the sum before the message, not with 1,000,000.
        const std::uint64_t each = 1'000'000 / c.logged;
        for (std::size_t i = 0; i < c.logged; ++i)
            fresh.hit_log.push_back(LoggedHit{i % 2 ? "Ja" : "Kamarad", 11'000'000, each});
        // The rows hold everything that was logged.
        for (const char* who : {"Ja", "Kamarad"}) {
            auto& row = fresh.tallies[who];
            // The log alternates starting with Kamarad, who gets the odd hit: of 19 hits, (19 + 1)
            // / 2 = 10 are his and 19 / 2 = 9 are for Ja. The rows must match the log for the
            // correction to work out.
            row.damage = row.effective_damage = each * ((c.logged + (who[0] == 'K')) / 2);
            row.per_skill_damage[11'000'000].amount = row.damage;
        }
        const std::uint64_t before = fresh.tallies["Ja"].damage + fresh.tallies["Kamarad"].damage;
        decode_combat_message(fresh, test::entity_hp(9, static_cast<std::uint32_t>(c.new_hp)), kNow);
        const std::uint64_t after = fresh.tallies["Ja"].damage + fresh.tallies["Kamarad"].damage;
        const std::uint64_t expected = c.damage_after == 1'000'000 ? before : c.damage_after;
        EXPECT_EQ(after, expected) << c.name;
        // The correction has to lower total, effective and per-skill damage together, or the
        // breakdown would no longer add up to the row.
        EXPECT_EQ(fresh.tallies["Ja"].per_skill_damage[11'000'000].amount, fresh.tallies["Ja"].damage) << c.name;
        EXPECT_EQ(fresh.tallies["Ja"].effective_damage, fresh.tallies["Ja"].damage) << c.name;
        // Log and sample start anew after every reading, even one that corrected nothing, so the
        // same hits are never weighed twice.
        EXPECT_TRUE(fresh.hit_log.empty()) << c.name;
        EXPECT_EQ(fresh.target_hp_sample->time, kNow) << c.name;
    }
}

TEST_F(EntityFixture, TargetHpRing)
{
    open_fight_on(9);
    feed(test::entity_hp(9, 1000), 1000);
    feed(test::entity_hp(9, 900), 2000);
    // The sample from 2000 is now 20,001 ms old, just past the limit, so only the new one stays.
    feed(test::entity_hp(9, 800), 22'001);
    ASSERT_EQ(ctx.target_hp_ring.size(), 1u); // the samples of 1000 and 2000 are over 20,000 ms old
    feed(test::entity_hp(9, 850), 23'000);     // a rise clears the ring
    ASSERT_EQ(ctx.target_hp_ring.size(), 1u);
    EXPECT_EQ(ctx.target_hp_ring.front().hp, 850u);
    // The target's record was created by its HP message.
    EXPECT_EQ(ctx.entities.at(9).from_hp, 1);
}

TEST_F(EntityFixture, TargetBackToFullEndsTheFightUnlessDummy)
{
    for (bool dummy_class : {false, true}) {
        // A fresh context has no catalogs, so the pointer must be set again for each round.
        ctx = FightContext{};
        ctx.catalogs = &catalogs;
        open_fight_on(9);
        // Template 2400032 is a training dummy's; template 0 an unknown target.
        ctx.entities[9] = EntityRecord{50'000, 100'000, dummy_class ? 2'400'032u : 0u, 0, 0, 0};
        // The limit is 99 percent of the maximum: 98,999 of 100,000 leaves the fight open, and
        // 99,000 ends it.
        feed(test::entity_hp(9, 98'999));
        EXPECT_EQ(ctx.fight_state, fight_state::open);
        // The message above stored 98,999. Going back to 50,000 lets both readings start from the
        // same HP.
        ctx.entities[9].hp = 50'000;
        feed(test::entity_hp(9, 99'000));
        EXPECT_EQ(ctx.fight_state, dummy_class ? fight_state::open : fight_state::ended) << dummy_class;
        EXPECT_EQ(ctx.entities.at(9).hp, 99'000u);
    }
}

TEST_F(EntityFixture, TargetAliveAgainAfterKill)
{
    open_fight_on(9);
    // Set by hand, so that the next HP above 0 comes from a target already counted as killed.
    ctx.fight_state = fight_state::killed;
    feed(test::entity_hp(9, 10));
    EXPECT_TRUE(ctx.target_alive_again);
}

TEST_F(EntityFixture, TargetAtZeroEndsFightKilled)
{
    open_fight_on(9);
    feed(test::entity_hp(9, 100));
    feed(test::entity_hp(9, 0));
    EXPECT_EQ(ctx.fight_state, fight_state::killed);
}

TEST_F(EntityFixture, DummyRecognisedAndTemplateLearned)
{
    catalogs.bosses_by_template[{3'000'000, 0}] = "Boss";
    open_fight_on(9);
    feed(test::entity_hp(9, 20'000));
    // An HP message brings no template, so one is added to the record it created. Falling to 1 HP
    // then marks the dummy and learns this template.
    ctx.entities.at(9).template_id = 2'000'000;
    feed(test::entity_hp(9, 1));
    EXPECT_EQ(ctx.entities.at(9).dummy, 1);
    EXPECT_TRUE(ctx.learned_dummy_templates.contains(2'000'000));

    // A record from an appearance message (not from HP) is no dummy; nor a boss template learned.
    ctx.entities[11] = EntityRecord{20'000, 20'000, 3'000'000, 0, 0, 0};
    feed(test::entity_hp(11, 1));
    EXPECT_EQ(ctx.entities.at(11).dummy, 0);
    // Now the record counts as made from HP and the entity is marked as a dummy. Its template
    // belongs to a boss in the catalog and is still not learned.
    ctx.entities[11].from_hp = 1;
    feed(test::entity_hp(11, 1));
    EXPECT_EQ(ctx.entities.at(11).dummy, 1);
    EXPECT_FALSE(ctx.learned_dummy_templates.contains(3'000'000));
}

TEST_F(EntityFixture, PvpKillRecorded)
{
    ctx.own_entity = 7;
    ctx.entity_names = {{7, "Ja"}, {30, "Cizi"}};
    ctx.own_server_known = true;
    ctx.own_server_word = 2000;
    ctx.server_words["Cizi"] = 3000;
    ctx.pvp_start = 1;
    ctx.last_pvp_activity = kNow - 1000;
    ctx.pvp_enemy_rows["Cizi"] = {};
    // A kill is credited to whoever hit the victim last, provided that hit is recent enough. Here
    // it is 500 ms old.
    ctx.last_attackers[30] = PvpLastHit{"Ja", kNow - 500, 0};
    feed(test::entity_hp(30, 500));
    // The step from 500 to 0 books the death on the enemy's row and the kill on ours, and counts
    // as new PvP activity.
    feed(test::entity_hp(30, 0));
    EXPECT_EQ(ctx.pvp_enemy_rows.at("Cizi").deaths, 1u);
    EXPECT_EQ(ctx.pvp_side_rows.at("Ja").kills, 1u);
    ASSERT_EQ(ctx.kills.size(), 1u);
    EXPECT_EQ(ctx.kills[0], (Zabiti{kNow, "Cizi", false, "Ja", true}));
    EXPECT_EQ(ctx.last_pvp_activity, kNow);

    // Our death by an enemy.
    ctx.last_attackers[7] = PvpLastHit{"Cizi", kNow - 500, 2};
    feed(test::entity_hp(7, 500));
    feed(test::entity_hp(7, 0));
    EXPECT_EQ(ctx.pvp_side_rows.at("Ja").deaths, 1u);
    EXPECT_EQ(ctx.pvp_enemy_rows.at("Cizi").kills, 1u);
    EXPECT_EQ(ctx.kills.size(), 2u);

    // A last hit older than 10,000 ms records nothing.
    ctx.last_attackers[30] = PvpLastHit{"Ja", kNow - 10'001, 0};
    feed(test::entity_hp(30, 500));
    feed(test::entity_hp(30, 0));
    EXPECT_EQ(ctx.kills.size(), 2u);
    // The last hit is dropped although it was too old to count, so it cannot be credited with a
    // later death.
    EXPECT_FALSE(ctx.last_attackers.contains(30));
}

TEST_F(EntityFixture, PartyRoster)
{
    // A name counts when its number is from 1 to 100, so 0 and 101 are left out. The second Alfa
    // adds no second member, and the order of first appearance is kept.
    feed(test::party_roster({{"Alfa", 50}, {"Beta", 100}, {"Alfa", 51}, {"Nula", 0}, {"Moc", 101}, {"Gama1", 1}}));
    EXPECT_EQ(ctx.party, (std::vector<std::string>{"Alfa", "Beta", "Gama1"}));

    // Names standing before offset 8 do not count.
    auto early = test::PayloadBuilder{}.short_string("Alfa").zeros(4).u32le(10).zeros(2).message(663);
    feed(early);
    EXPECT_TRUE(ctx.party.empty());

    ctx.party = {"Stary"};
    // A roster message replaces the party even when it is too short to hold a name, so the old
    // member must not stay.
    feed(GameMessage{663, {5}});
    EXPECT_TRUE(ctx.party.empty());
    // A name with fewer than 8 bytes after it is no member.
    feed(test::PayloadBuilder{}.zeros(8).short_string("Alfa").zeros(4).u8(9).message(663));
    EXPECT_TRUE(ctx.party.empty());
}

TEST_F(EntityFixture, ZoneChangeAfterDeath)
{
    struct Case {
        std::uint64_t since_death;
        bool handled;
    };
    // A change to the same zone is ignored up to 120,000 ms after the own death. One millisecond
    // later it ends the fight and clears the entities.
    for (const auto& c : {Case{120'000, false}, Case{120'001, true}}) {
        ctx = FightContext{};
        ctx.zone = 44;
        ctx.own_death_time = 1'000;
        open_fight_on(9);
        open_pvp_episode();
        ctx.entities[9] = {};
        feed(test::zone_change(44), 1'000 + c.since_death);
        EXPECT_EQ(ctx.fight_state, c.handled ? fight_state::ended : fight_state::open) << c.since_death;
        EXPECT_EQ(ctx.entities.empty(), c.handled) << c.since_death;
        EXPECT_TRUE(ctx.pvp_start); // same zone: the PvP episode goes on
    }
}

TEST_F(EntityFixture, ZoneChangeClearsEntitiesKeepsOwnName)
{
    ctx.own_entity = 7;
    ctx.entity_names = {{7, "Ja"}, {8, "Jiny"}};
    ctx.summon_owners[3] = 7;
    ctx.named_entities[4] = "X";
    ctx.character_entities.insert(5);
    ctx.entities[6] = {};
    open_pvp_episode();
    feed(test::zone_change(12));
    EXPECT_EQ(ctx.zone, 12u);
    EXPECT_TRUE(pvp_episode_closed());
    EXPECT_FALSE(ctx.fight_start); // no fight open, none started
    // Entity ids are forgotten with the old zone, except the name of the own entity, which stays
    // known.
    EXPECT_EQ(ctx.entity_names.size(), 1u);
    EXPECT_TRUE(ctx.summon_owners.empty() && ctx.named_entities.empty() && ctx.character_entities.empty() &&
                ctx.entities.empty());
    feed(GameMessage{8502, {0, 0, 0, 0, 1, 0, 0}}); // 7 bytes: ignored
    EXPECT_EQ(ctx.zone, 12u);
}

TEST_F(EntityFixture, NpcKilledEndsFightAndRenamesQueuedRecord)
{
    open_fight_on(9);
    ctx.entities[9] = EntityRecord{5, 100, 2'000'000, 0, 0, 0};
    Zaznam queued;
    queued.sablona = 2'000'000;
    // The record already waits in the queue under template 2,000,000. The kill message names
    // another template, so it must correct both this record and the live target.
    ctx.finished_records.push_back(queued);
    feed(test::npc_killed(2'500'000));
    const Zaznam& renamed = ctx.finished_records.back();
    EXPECT_EQ(renamed.boss, "#2500000");
    EXPECT_EQ(renamed.druh, "silny");
    EXPECT_EQ(renamed.sablona, 2'500'000u);
    EXPECT_TRUE(renamed.zabit);
    EXPECT_EQ(ctx.entities.at(9).template_id, 2'500'000u);
    EXPECT_EQ(ctx.entities.at(9).group, 1);
    // The message itself counts as the death: HP goes from 5 to 0 without an HP message, and the
    // fight ends as killed.
    EXPECT_EQ(ctx.entities.at(9).hp, 0u);
    EXPECT_EQ(ctx.fight_state, fight_state::killed);
}

TEST_F(EntityFixture, NpcKilledNeverRenamesAPvpRecord)
{
    Zaznam pvp;
    pvp.boss = "PvP";
    pvp.druh = "pvp";
    pvp.pvp = PvpDetail{};
    Zaznam fight;
    fight.sablona = 2'000'000;
    struct Case {
        const char* name;
        std::uint32_t target_template;
        // Newest record last. In the first case the search must pass over the PvP record at the
        // end and reach the fight before it.
        std::deque<Zaznam> queue;
        // In the second case this is 1, an index the loop never reaches, so every record there
        // must stay as it was.
        std::size_t renamed; // index in the queue, or the queue's size for none
    };
    const std::vector<Case> cases = {
        {"the fight before a PvP record", 2'000'000, {fight, pvp}, 0},
        {"a PvP record alone, target of template 0", 0, {pvp}, 1},
    };
    for (const auto& c : cases) {
        ctx = FightContext{};
        ctx.catalogs = &catalogs;
        open_fight_on(9);
        ctx.entities[9] = EntityRecord{5, 100, c.target_template, 0, 0, 0};
        ctx.finished_records = c.queue;
        feed(test::npc_killed(2'500'000));
        for (std::size_t i = 0; i < c.queue.size(); ++i) {
            const bool renamed = i == c.renamed;
            EXPECT_EQ(ctx.finished_records[i].boss, renamed ? "#2500000" : c.queue[i].boss) << c.name;
            EXPECT_EQ(ctx.finished_records[i].druh, renamed ? "silny" : c.queue[i].druh) << c.name;
        }
    }
}

TEST_F(EntityFixture, NpcKilledOfAnotherTemplateLeavesTheFight)
{
    catalogs.bosses_by_template[{3'000'000, 0}] = "Velky";
    open_fight_on(9);
    // The killed template differs from a target that the catalog knows as a boss, so the message
    // is about some other NPC.
    ctx.entities[9] = EntityRecord{5, 100, 3'000'000, 0, 0, 0}; // a boss keeps its template
    feed(test::npc_killed(2'500'000));
    EXPECT_EQ(ctx.entities.at(9).template_id, 3'000'000u);
    EXPECT_EQ(ctx.fight_state, fight_state::open);
}

TEST_F(EntityFixture, NpcKilledCompletesThePendingRecord)
{
    catalogs.bosses_in_group[2'500'000] = "Drak";
    open_fight_on(9);
    ctx.entities[9] = EntityRecord{5, 100, 0, 0, 0, 0};
    Zaznam pending;
    // An arbitrary value. Finding 7 in the finished record shows that the pending record was
    // completed, not replaced by a new one.
    pending.max_hp = 7;
    ctx.pending_unknown_record = pending;
    feed(test::npc_killed(2'500'000));
    EXPECT_FALSE(ctx.pending_unknown_record);
    ASSERT_EQ(ctx.finished_records.size(), 1u);
    EXPECT_EQ(ctx.finished_records.back().boss, "Drak");
    EXPECT_EQ(ctx.finished_records.back().druh, "boss");
    EXPECT_EQ(ctx.finished_records.back().max_hp, 7u);
    EXPECT_EQ(ctx.entities.at(9).template_id, 2'500'000u);
    // The message was used up by the earlier fight's record. The current target takes over the
    // template but is not counted as killed.
    EXPECT_EQ(ctx.fight_state, fight_state::open);
}

TEST_F(EntityFixture, CharacterRecords)
{
    feed(test::own_character(1'000'500, "Hrdina", 2017, 9));
    // The low 14 bits are kept and bit 14 is set: 1,000,500 gives 1076, and with 16,384 added
    // 17,460.
    const std::uint64_t own = (1'000'500 & 0x3FFF) | 0x4000;
    EXPECT_EQ(ctx.own_entity, own);
    EXPECT_TRUE(ctx.own_server_known);
    EXPECT_EQ(ctx.own_server_word, 2017);
    EXPECT_EQ(ctx.class_codes.at("Hrdina"), 9u);
    EXPECT_EQ(ctx.entity_names.at(own), "Hrdina");

    feed(test::other_character(600, "Soupeř", 13, 3021));
    EXPECT_EQ(ctx.server_words.at("Soupeř"), 3021);
    EXPECT_EQ(ctx.entity_names.at(600), "Soupeř");
    EXPECT_EQ(ctx.own_entity, own);

    ctx.configured_name = "ALTER";
    ctx.own_id_votes[5] = 2;
    // The configured name matches regardless of letter case, which makes 700 the own entity and
    // discards the votes.
    feed(test::other_character(700, "alter", 13, std::nullopt));
    EXPECT_EQ(ctx.own_entity, 700u);
    EXPECT_TRUE(ctx.own_id_votes.empty());
}

TEST_F(EntityFixture, MonsterAppearanceLeavesPlayerSets)
{
    ctx.own_entity = 7;
    ctx.character_entities = {40, 7};
    ctx.entity_names = {{40, "Drive"}, {7, "Ja"}};
    // The HP pair is what shows that this is a monster, so the id loses its player name and its
    // place among the characters.
    feed(test::monster_appears(40, 2'000'001, std::pair{800u, 1000u}));
    EXPECT_FALSE(ctx.character_entities.contains(40));
    EXPECT_FALSE(ctx.entity_names.contains(40));
    const auto& record = ctx.entities.at(40);
    EXPECT_EQ(record.template_id, 2'000'001u);
    EXPECT_EQ(record.hp, 800u);
    EXPECT_EQ(record.max_hp, 1000u);
    EXPECT_FALSE(ctx.appearance_times.contains(40));

    // The own entity keeps its name.
    feed(test::monster_appears(7, 2'000'001, std::pair{800u, 1000u}));
    EXPECT_EQ(ctx.entity_names.at(7), "Ja");
    // Without an HP pair an entity stays in the player set.
    ctx.character_entities.insert(41);
    feed(test::monster_appears(41, 2'000'001, std::nullopt));
    EXPECT_TRUE(ctx.character_entities.contains(41));
}

TEST_F(EntityFixture, SameNpcAppearingAnewEndsTheFight)
{
    open_fight_on(9);
    ctx.entities[9] = EntityRecord{5, 100, 2'000'001, 0, 0, 0};
    feed(test::monster_appears(9, 2'000'001, std::nullopt)); // the target itself: no
    EXPECT_EQ(ctx.fight_state, fight_state::open);
    feed(test::monster_appears(10, 2'000'002, std::nullopt)); // another template: no
    EXPECT_EQ(ctx.fight_state, fight_state::open);
    // The same template under a new id means that the NPC has been placed anew, so the fight with
    // the old one is over.
    feed(test::monster_appears(10, 2'000'001, std::nullopt));
    EXPECT_EQ(ctx.fight_state, fight_state::ended);
}

TEST_F(EntityFixture, SummonAppearanceNamesItsOwner)
{
    // The name in the message belongs to the owner, so it is stored for entity 60 and not for the
    // summon 50.
    feed(test::named_appears(50, "Vlastnik", 60));
    EXPECT_EQ(ctx.summon_owners.at(50), 60u);
    EXPECT_EQ(ctx.entity_names.at(60), "Vlastnik");
    EXPECT_EQ(ctx.appearance_times.at(50), kNow);
    EXPECT_FALSE(ctx.named_entities.contains(50));

    // Without an owner the name belongs to the entity itself.
    feed(test::named_appears(51, "Jiny", std::nullopt));
    EXPECT_EQ(ctx.named_entities.at(51), "Jiny");
    EXPECT_FALSE(ctx.summon_owners.contains(51));

    // Seen again with neither name nor owner: forgotten.
    feed(test::monster_appears(50, 0, std::nullopt));
    EXPECT_FALSE(ctx.summon_owners.contains(50));
    EXPECT_FALSE(ctx.appearance_times.contains(50));
}

TEST_F(EntityFixture, EntityTableKeepsTheTargetWhenFull)
{
    ctx.target = 5;
    for (std::uint64_t i = 0; i < 20'000; ++i)
        ctx.entities[100'000 + i] = {};
    ctx.entities[5] = {};
    // The table is over its limit of 20,000, so it is emptied except for the target. With the new
    // entity that leaves two records.
    feed(test::monster_appears(9, 2'000'001, std::nullopt));
    EXPECT_EQ(ctx.entities.size(), 2u);
    EXPECT_TRUE(ctx.entities.contains(5));
}

TEST_F(EntityFixture, EntityGoneKilledRule)
{
    struct Case {
        std::uint64_t hp;
        bool killed;
    };
    // At most 1 percent of the maximum counts as killed: 1 of 100 does, 2 does not. The last value
    // is so large that a hundred times it no longer fits in 64 bits, and it must still count as
    // alive.
    for (const auto& c : {Case{1, true}, Case{2, false}, Case{~0ULL / 50, false}}) {
        ctx = FightContext{};
        open_fight_on(9);
        ctx.entities[9] = EntityRecord{c.hp, 100, 0, 0, 0, 0};
        feed(test::entity_gone(9));
        EXPECT_EQ(ctx.fight_state, c.killed ? fight_state::killed : fight_state::ended) << c.hp;
        EXPECT_TRUE(ctx.entities.contains(9)); // still the target
    }
    // An entity that is not the target is removed as soon as it is gone.
    ctx.entities[12] = {};
    feed(test::entity_gone(12));
    EXPECT_FALSE(ctx.entities.contains(12));
}

} // namespace
} // namespace zv
