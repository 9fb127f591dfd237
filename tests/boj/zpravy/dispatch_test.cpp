/*
 * Feeds whole messages through dispatch_game_message and checks the state they leave. One message
 * can serve two readers: one keeps the player's position, the other decodes combat into the fight
 * context, and a failure in the first must not stop the second. The early tests cover position
 * rules, feature switches, unknown codes and negative times. The last one plays a fight from zone
 * change to kill, then follows its numbers through live summary, finished record and JSON. Its
 * messages build on each other, so their order and times matter.
 */
#include "boj/zpravy/dispatch.hpp"

#include "boj/historie/zaznam_cteni.hpp"
#include "boj/historie/zaznam_zapis.hpp"
#include "boj/souboj/fight_summary_json.hpp"
#include "boj/souboj/tallies.hpp"
#include "boj/zpravy/fight_rules.hpp"

#include "podpora/combat_payloads.hpp"
#include "podpora/payload_builder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zv {
namespace {

using test::PayloadBuilder;

// State carries over between calls to feed, so a test may set fields directly before sending the
// message that depends on them.
struct DispatchFixture : ::testing::Test {
    MeterState state;
    void feed(const GameMessage& m, std::int64_t time = 10'000) { dispatch_game_message(state, m, time); }
};

// Builds the id, a marker byte and three floats. Tests change one part at a time to show what
// makes a movement count.
GameMessage movement(std::uint64_t entity, std::uint8_t marker, float x, float y, float z)
{
    return PayloadBuilder{}.varint(entity).u8(marker).f32le(x).f32le(y).f32le(z).message(15415);
}

TEST_F(DispatchFixture, ZoneChangePosition)
{
    GameMessage short_zone = test::zone_change(3, 1, 2, 3);
    // At 27 bytes the payload is too short to give a position but still contains the zone.
    short_zone.payload.resize(27);
    feed(short_zone);
    EXPECT_FALSE(state.position);
    EXPECT_EQ(state.fight.zone, 3u); // the combat decoder still saw it
    feed(test::zone_change(4, 1.5f, -2.5f, 3.5f), 12'345);
    ASSERT_TRUE(state.position);
    EXPECT_EQ(state.position->time, 12'345u);
    EXPECT_EQ(state.position->x, 1.5f);
    EXPECT_EQ(state.position->y, -2.5f);
    EXPECT_EQ(state.position->z, 3.5f);
}

TEST_F(DispatchFixture, MovementOfTheOwnEntity)
{
    // The same id and marker are accepted further down once the own entity is known; until then no
    // movement can be matched to the player.
    feed(movement(16'961, 3, 1, 2, 3));
    EXPECT_FALSE(state.position); // own entity unknown

    state.fight.own_entity = 16'961;
    // Only the marker differs from the accepted message: 2 is refused where 3 is taken.
    feed(movement(16'961, 2, 1, 2, 3));
    EXPECT_FALSE(state.position);
    feed(movement(500, 3, 1, 2, 3));
    EXPECT_FALSE(state.position);
    GameMessage short_move = movement(16'961, 3, 1, 2, 3);
    // One byte is missing from the last float. The message must be dropped whole, not stored with
    // x and y alone.
    short_move.payload.pop_back();
    feed(short_move);
    EXPECT_FALSE(state.position);

    // The raw id 1,000,001 normalises to the own entity 16,961.
    feed(movement(1'000'001, 3, 7, 8, 9));
    ASSERT_TRUE(state.position);
    EXPECT_EQ(state.position->x, 7.0f);
}

TEST_F(DispatchFixture, PositionAcceptance)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y, z;
        bool accepted;
    };
    // For x and y the magnitude must stay below 1,000,000, and the limit itself is refused. The
    // float nearest to 999,999.9 is 999,999.875, so it still passes. For z it is enough to be
    // finite, so 5,000,000 is accepted.
    const std::vector<Case> cases = {
        {999'999.9f, 0, 0, true},    {1'000'000.0f, 0, 0, false}, {0, -1'000'000.0f, 0, false},
        {0, -999'999.9f, 0, true},   {0, 0, 5'000'000.0f, true},  {nan, 0, 0, false},
        {0, inf, 0, false},          {0, 0, -inf, false},         {0, 0, nan, false},
    };
    for (const auto& c : cases) {
        // A rejected position leaves the old one standing, so without this reset a refused case
        // would look accepted.
        state.position.reset();
        feed(test::zone_change(1, c.x, c.y, c.z));
        EXPECT_EQ(state.position.has_value(), c.accepted) << c.x << " " << c.y << " " << c.z;
    }
    // A rejected position leaves the previous one.
    feed(test::zone_change(1, 1, 1, 1), 1);
    feed(test::zone_change(1, nan, 1, 1), 2);
    EXPECT_EQ(state.position->time, 1u);
}

TEST_F(DispatchFixture, DpsSwitchGatesDamageAndEffects)
{
    // A party member hitting a strong monster: a hit that reaches the tallies is booked.
    state.fight.entity_names[6] = "Zdroj";
    state.fight.party = {"Zdroj"};
    state.fight.entities[5] = EntityRecord{std::nullopt, 5'000'000, 777, 0, 0, 0};
    // With the switch off, damage and effect messages are dropped before anything is recorded,
    // even the count of their code. HP messages still get through.
    state.funkce.dps = false;
    feed(test::direct_damage({.target = 5, .source = 6, .skill = 1, .kind = 2, .amount = 9}));
    feed(test::effect_amount({.target = 5, .kind = 9, .source = 6, .instance = 1, .effect = 1, .value = 3}));
    EXPECT_TRUE(state.fight.tallies.empty());
    EXPECT_FALSE(state.fight.fight_start);
    EXPECT_TRUE(state.fight.code_counts.empty());
    EXPECT_TRUE(state.fight.effect_registry.empty());
    state.fight.own_entity = 7;
    feed(test::entity_hp(7, 500));
    EXPECT_EQ(state.fight.own_hp, 500u);

    state.funkce.dps = true;
    feed(test::direct_damage({.target = 5, .source = 6, .skill = 1, .kind = 2, .amount = 9}));
    // Exactly 9 also shows that the hit sent while the switch was off was not kept and booked
    // later.
    EXPECT_EQ(state.fight.tallies.at("Zdroj").damage, 9u);
}

TEST_F(DispatchFixture, OtherSwitchesDoNotStopTheCombatDecoder)
{
    // All the switches are off, and monster and character messages must still reach the fight
    // context.
    state.funkce = Funkce{false, false, false, false};
    feed(test::monster_appears(40, 2'000'001, std::pair{5u, 10u}));
    feed(test::own_character(7, "Hrdina", 2000, 9));
    EXPECT_TRUE(state.fight.entities.contains(40));
    EXPECT_EQ(state.fight.own_entity, 7u);
}

TEST_F(DispatchFixture, UnknownCodeIsOnlyCounted)
{
    feed(GameMessage{12345, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28}});
    EXPECT_EQ(state.fight.code_counts.size(), 1u);
    EXPECT_EQ(state.fight.code_counts.count(12345), 1u);
    EXPECT_FALSE(state.position);
}

TEST_F(DispatchFixture, NegativeMessageTimeIsClampedForTheFight)
{
    // The fight uses unsigned times. Converted without the clamp, -5 would become
    // 18,446,744,073,709,551,611 and lie far after every real time.
    feed(test::named_appears(50, "Vlastnik", 60), -5);
    EXPECT_EQ(state.fight.appearance_times.at(50), 0u);
}

// One fight as the game tells it: the user, a party member, a strong
// monster, damage, a heal, a shield on the user and the kill, and the one
// finished record it leaves.
TEST_F(DispatchFixture, ScriptedFight)
{
    std::int64_t t = 1'000'000;
    const std::uint64_t me = 16'961;     // raw 1,000,001
    const std::uint64_t friend_ = 2'222; // party member
    const std::uint64_t boss = 3'333;
    // The zone change has to come first, since it clears the entities and names that the next
    // messages fill in.
    feed(test::zone_change(77), t);
    feed(test::own_character(1'000'001, "Hrdina", 2017, 9), t);
    feed(test::other_character(friend_, "Kamarad", 13, 2100), t);
    feed(test::party_roster({{"Kamarad", 60}}), t);
    feed(test::monster_appears(boss, 2'400'000, std::pair{3'000'000u, 3'000'000u}), t);
    EXPECT_EQ(state.fight.own_entity, me);
    EXPECT_EQ(entity_display_name(state.fight, friend_), "Kamarad");

    // Moves the clock and keeps the result: the fight starts with its first damage at 1,000,100,
    // not with the messages before it.
    const std::int64_t start = t += 100;
    feed(test::direct_damage({.target = boss, .source = 1'000'001, .skill = 11'020'001, .kind = 3, .amount = 400'000}), t);
    feed(test::direct_damage({.target = boss, .source = friend_, .skill = 12'030'001, .kind = 2, .amount = 300'000}), t += 100);
    EXPECT_EQ(state.fight.target, boss);
    EXPECT_EQ(state.fight.fight_start, static_cast<std::uint64_t>(start));
    // Kind 9 puts up a shield of 5000, known by its instance 4. The next message uses up 2000 of
    // the same instance, which is how the absorption is credited to Kamarad although its source is
    // the boss.
    feed(test::effect_amount({.target = me, .kind = 9, .source = friend_, .instance = 4, .effect = 1232000031, .value = 5000}), t += 100);
    feed(test::effect_amount({.target = me, .kind = 11, .source = boss, .instance = 4, .effect = 1232000031, .value = 3000, .consumed = 2000}), t += 100);
    // Also kind 11, but with another effect and an instance for which no shield was put up. Its
    // 700 is booked as healing, both given and received.
    feed(test::effect_amount({.target = me, .kind = 11, .source = me, .instance = 6, .effect = 1100000200, .value = 0, .consumed = 700}), t += 100);
    const FightSummary live = compute_fight_summary(state.fight, static_cast<std::uint64_t>(t));
    EXPECT_TRUE(live.probiha);
    ASSERT_TRUE(live.boss);
    EXPECT_EQ(live.boss->druh, "silny");
    EXPECT_EQ(live.boss->hp, 2'300'000u); // lowered by the booked damage until the next HP sample
    feed(test::entity_hp(boss, 300'000), t += 100);
    feed(test::entity_hp(boss, 0), t += 100);

    EXPECT_EQ(state.fight.fight_state, fight_state::killed);
    const auto records = take_finished_records(state.fight);
    ASSERT_EQ(records.size(), 1u);
    const Zaznam& z = records[0];
    EXPECT_EQ(z.cas_ms, static_cast<std::uint64_t>(start));
    // The fixture sets no catalog, so the name is made from the template number.
    EXPECT_EQ(z.boss, "#2400000");
    EXPECT_EQ(z.druh, "silny");
    EXPECT_EQ(z.sablona, 2'400'000u);
    EXPECT_EQ(z.mapa, 77u);
    EXPECT_EQ(z.max_hp, 3'000'000u);
    EXPECT_TRUE(z.zabit);
    EXPECT_EQ(z.trvani_s, 1.0); // 100 ms between the first and the last damage
    EXPECT_EQ(z.celkem, 700'000u);
    EXPECT_FALSE(z.pvp);
    // The checks below go by index and rely on the row with 400,000 damage standing before the one
    // with 300,000.
    ASSERT_EQ(z.hraci.size(), 2u);

    const HracZaznamu& hrdina = z.hraci[0];
    EXPECT_EQ(hrdina.nazev, "Hrdina");
    EXPECT_TRUE(hrdina.ja);
    EXPECT_EQ(hrdina.server_id, 2017);
    EXPECT_EQ(hrdina.poskozeni, 400'000u);
    // The duration is never taken as less than one second here: 400,000 / 1.0, where the real 0.1
    // s would give 4,000,000.
    EXPECT_EQ(hrdina.dps, 400'000.0);
    EXPECT_EQ(hrdina.aktivni_s, 1.0);
    ASSERT_TRUE(hrdina.pct_boss);
    EXPECT_DOUBLE_EQ(*hrdina.pct_boss, 400'000.0 / 3'000'000.0);
    ASSERT_TRUE(hrdina.trida);
    EXPECT_EQ(hrdina.trida->klic, "gladiator"); // from the skills, not the class code
    ASSERT_EQ(hrdina.skilly.size(), 1u);
    // The hit came with 11,020,001; skills are gathered under the id rounded down to a multiple of
    // 10,000.
    EXPECT_EQ(hrdina.skilly[0].id, 11'020'000u);
    // Despite the name this is a share from 0 to 1: one critical hit out of one.
    EXPECT_EQ(hrdina.skilly[0].krit_pct, 1.0);
    EXPECT_EQ(hrdina.leceni, 700u);
    EXPECT_EQ(hrdina.prijate_leceni, 700u);
    EXPECT_EQ(hrdina.zdroje_leceni, (std::vector<ZdrojLeceni>{{"Hrdina", 700}}));
    // The same 2000 appears twice, as absorbed damage on the shielded player and as shielding on
    // the one who cast it.
    EXPECT_EQ(hrdina.pohlceno, 2000u);

    const HracZaznamu& kamarad = z.hraci[1];
    EXPECT_EQ(kamarad.nazev, "Kamarad");
    EXPECT_FALSE(kamarad.ja);
    EXPECT_EQ(kamarad.server_id, 2100);
    EXPECT_EQ(kamarad.poskozeni, 300'000u);
    ASSERT_TRUE(kamarad.trida);
    EXPECT_EQ(kamarad.trida->klic, "templar");
    EXPECT_EQ(kamarad.stity, 2000u);
    EXPECT_EQ(kamarad.stity_ostatnim, 2000u);
    EXPECT_EQ(kamarad.stity_kapacita, 5000u);
    // 2000 absorbed out of a capacity of 5000.
    EXPECT_EQ(kamarad.stity_vyuziti, 0.4);
    EXPECT_EQ(kamarad.prijemci_stitu, (std::vector<PrijemceStitu>{{"Hrdina", 2000}}));

    // What the history will hold reads back as it was made.
    JsonWriter w;
    serialize_history_record(w, z);
    auto tree = parse_json_tree(w.take());
    ASSERT_TRUE(tree.ok());
    auto back = read_history_record(tree.value());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), z);

    // The ended fight stays visible with its kill until the next one.
    const FightSummary after = compute_fight_summary(state.fight, static_cast<std::uint64_t>(t));
    // Taking the finished records above did not clear the fight, so a summary can still be made
    // from it.
    EXPECT_FALSE(after.probiha);
    ASSERT_TRUE(after.boss);
    EXPECT_TRUE(after.boss->zabit);
    EXPECT_EQ(after.boss->hp, 0u);
    EXPECT_EQ(after.celkem, 700'000u);
}

} // namespace
} // namespace zv
