/*
 * Runs PvP episodes from the first hit between the sides to the stored record. Hits and decoded HP
 * messages open an episode in c, fill the rows of both sides and add kills; fifteen seconds
 * without activity close it, either at a tick or at the next hit. Closing clears the live rows,
 * keeps a summary for later display and, if the episode was significant enough, adds a finished
 * record. The tests check both sides of each of these limits and how the live summary, the kept
 * one and the record differ.
 */
#include "boj/souboj/player_class.hpp"
#include "boj/souboj/tallies.hpp"

#include "boj/zpravy/combat_decoder.hpp"

#include "boj/souboj/tally_fixture.hpp"
#include "podpora/combat_payloads.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

using namespace test;

constexpr std::uint64_t kEnemy = 600;
constexpr std::uint32_t kSorcererSkill = 15'000'001;

// Gives the user and Kamarad server words 2001 and 2002 and the enemy 3005, so that each side can
// be checked for its own server_id.
struct PvpEpisode : TallyFixture {
    void SetUp() override
    {
        TallyFixture::SetUp();
        c.own_server_known = true;
        c.own_server_word = 2001;
        c.server_words["Kamarad"] = 2002;
        c.entity_names[kEnemy] = "Cizi";
        c.server_words["Cizi"] = 3005;
    }
    void add_enemy(std::uint64_t entity, const std::string& name)
    {
        c.entity_names[entity] = name;
        c.server_words[name] = 3005;
    }
    void decode(const GameMessage& m, std::uint64_t now) { decode_combat_message(c, m, now); }
};

TEST_F(PvpEpisode, KillsOnBothSidesTheEndAndTheSummary)
{
    hit(kMe, kEnemy, 1000, kT0, kGladiatorSkill, 1);
    EXPECT_EQ(c.pvp_start, kT0);
    // The last argument is absorbed damage. It is counted apart from the 400 dealt and shows up as
    // Kamarad's pohlceno.
    hit(kEnemy, kMate, 400, kT0 + 500, kSorcererSkill, 0, 50);
    decode(entity_hp(kEnemy, 500), kT0 + 900);
    // Kills come from HP messages, not from hits: when the HP falls to 0, the kill goes to the
    // player from the other side who hit the victim, here Ja.
    decode(entity_hp(kEnemy, 0), kT0 + 1000); // our kill
    decode(entity_hp(kMate, 100), kT0 + 1400);
    decode(entity_hp(kMate, 0), kT0 + 1500); // their kill
    // The last hit came at kT0 + 500, so it is the later death that keeps the episode alive and
    // sets its length to 1.5 s.
    EXPECT_EQ(c.last_pvp_activity, kT0 + 1500);

    const auto live = compute_fight_summary(c, kT0 + 1500).pvp;
    ASSERT_TRUE(live);
    EXPECT_TRUE(live->probiha);
    EXPECT_EQ(live->zacatek_ms, kT0);
    EXPECT_EQ(live->trvani_s, 1.5);
    EXPECT_EQ(live->celkem, 1000u);
    EXPECT_EQ(live->prijato, 400u);
    EXPECT_EQ(live->tym_pohlceno, 50u);
    ASSERT_EQ(live->strana.size(), 2u);
    const RadekPvp& ja = live->strana[0];
    EXPECT_EQ(ja.nazev, "Ja");
    EXPECT_TRUE(ja.ja);
    EXPECT_EQ(ja.server_id, 2001);
    EXPECT_EQ(ja.podil, 1.0);
    EXPECT_EQ(ja.krit_pct, 1.0);
    EXPECT_EQ(ja.zabiti, 1u);
    ASSERT_TRUE(ja.trida);
    EXPECT_EQ(ja.trida->klic, "gladiator");
    ASSERT_EQ(ja.skilly_detail.size(), 1u);
    const RadekPvp& kamarad = live->strana[1];
    EXPECT_EQ(kamarad.smrti, 1u);
    EXPECT_EQ(kamarad.pohlceno, 50u);
    ASSERT_EQ(live->nepratele.size(), 1u);
    const NepritelPvp& cizi = live->nepratele[0];
    // 400 is what the enemy dealt and 1000 what it took. Its class is derived from the skill it
    // used, whose id starts with 15.
    EXPECT_EQ(cizi, (NepritelPvp{"Cizi", class_for_prefix(15), 3005, std::nullopt, 400, 1, 1000, 1, 1}));
    ASSERT_EQ(live->zabiti.size(), 2u);
    // The flag after each name tells whether that player is on our side.
    EXPECT_EQ(live->zabiti[0], (Zabiti{kT0 + 1000, "Cizi", false, "Ja", true}));
    EXPECT_EQ(live->zabiti[1], (Zabiti{kT0 + 1500, "Kamarad", true, "Cizi", false}));

    run_fight_tick(c, kT0 + 1500 + 15'000);
    EXPECT_TRUE(c.pvp_start); // exactly 15 s: still current
    EXPECT_TRUE(compute_fight_summary(c, kT0 + 16'500).pvp->probiha);
    // No tick has run since the limit passed, so pvp_start is still set; the summary judges by the
    // time it is given and already reports the episode as over.
    EXPECT_FALSE(compute_fight_summary(c, kT0 + 16'501).pvp->probiha);
    run_fight_tick(c, kT0 + 1500 + 15'001);
    EXPECT_FALSE(c.pvp_start);
    EXPECT_TRUE(c.kills.empty() && c.pvp_side_rows.empty() && c.pvp_enemy_rows.empty() && c.last_attackers.empty());

    const auto records = take_finished_records(c);
    ASSERT_EQ(records.size(), 1u);
    const Zaznam& z = records[0];
    EXPECT_EQ(z.druh, "pvp");
    EXPECT_EQ(z.boss, "PvP");
    EXPECT_EQ(z.sablona, 0u);
    EXPECT_EQ(z.max_hp, 0u);
    EXPECT_EQ(z.cas_ms, kT0);
    // Measured to the last activity, so the 15 s of waiting aren't included. At 1.5 s the episode
    // is recorded because of its kills.
    EXPECT_EQ(z.trvani_s, 1.5);
    EXPECT_TRUE(z.zabit);
    EXPECT_EQ(z.celkem, 1000u);
    ASSERT_EQ(z.hraci.size(), 2u);
    EXPECT_EQ(z.hraci[0].nazev, "Ja");
    EXPECT_EQ(z.hraci[0].skilly.size(), 1u);
    EXPECT_FALSE(z.hraci[0].pct_boss);
    EXPECT_FALSE(z.hraci[0].stity_vyuziti);
    EXPECT_TRUE(z.hraci[0].skilly_leceni.empty() && z.hraci[0].zdroje_leceni.empty() && z.hraci[0].skilly_dt.empty());
    ASSERT_TRUE(z.pvp);
    EXPECT_EQ(z.pvp->prijato, 400u);
    EXPECT_EQ(z.pvp->nepratele.size(), 1u);
    EXPECT_EQ(z.pvp->zabiti.size(), 2u);
    // Our side is stored in z.hraci, so the record's PvP part leaves it out instead of holding it
    // twice.
    EXPECT_TRUE(z.pvp->strana.empty());

    const auto kept = compute_fight_summary(c, kT0 + 20'000).pvp;
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->probiha);
    EXPECT_EQ(kept->celkem, 1000u);
}

TEST_F(PvpEpisode, WhichEpisodesAreRecorded)
{
    struct Case {
        const char* name;
        std::uint64_t length;
        bool kill;
        bool damage;
        bool recorded;
    };
    // A record needs damage, and besides that either a length of at least 3 s or a kill. The last
    // case has both length and a kill but no damage, so it isn't recorded.
    const std::vector<Case> cases = {
        {"2.5 s without a kill", 2500, false, true, false},
        {"2.5 s with a kill", 2500, true, true, true},
        {"3 s without a kill", 3000, false, true, true},
        {"10 s of heals and shields only", 10'000, true, false, false},
    };
    for (const auto& k : cases) {
        fresh();
        // GoogleTest calls SetUp once per test, not per turn of this loop, so each case runs it by
        // hand.
        SetUp();
        c.pvp_start = kT0;
        c.last_pvp_activity = kT0 + k.length;
        auto& row = c.pvp_side_rows["Ja"];
        row.healing = 500;
        row.shields_self = 300;
        if (k.damage)
            row.damage = 100;
        if (k.kill)
            c.kills.push_back(Zabiti{kT0 + 1, "Cizi", false, "Ja", true});
        end_pvp_episode(c);
        EXPECT_EQ(c.finished_records.size(), k.recorded ? 1u : 0u) << k.name;
        ASSERT_TRUE(c.last_pvp_summary) << k.name; // kept either way
        EXPECT_FALSE(c.last_pvp_summary->probiha);
        EXPECT_EQ(c.last_pvp_summary->tym_leceni, 500u);
        EXPECT_FALSE(c.pvp_start);
    }
    // The loop's last call cleared pvp_start, so this one must return early and leave the kept
    // summary in place.
    end_pvp_episode(c); // none active: nothing
    EXPECT_TRUE(c.last_pvp_summary);
}

TEST_F(PvpEpisode, ANamedHitAfterTheWindowStartsAnewEpisode)
{
    hit(kMe, kEnemy, 100, kT0);
    hit(kMe, kEnemy, 100, kT0 + 15'000);
    EXPECT_EQ(c.pvp_start, kT0);
    // 15,001 ms after the previous hit. No tick runs in between, so the hit itself must close the
    // old episode before it is counted in the new one; otherwise Ja's row would hold 300.
    hit(kMe, kEnemy, 100, kT0 + 15'000 + 15'001);
    EXPECT_EQ(c.pvp_start, kT0 + 30'001);
    EXPECT_EQ(c.pvp_side_rows.at("Ja").damage, 100u);
    ASSERT_EQ(c.finished_records.size(), 1u); // the old one lasted 15 s
    EXPECT_EQ(c.finished_records[0].celkem, 200u);
}

TEST_F(PvpEpisode, ManyEnemiesAreListedButThirtyKept)
{
    for (std::uint64_t i = 0; i < 35; ++i) {
        const std::uint64_t e = 700 + i;
        add_enemy(e, "E" + std::to_string(10 + i));
        hit(kMe, e, 100 + i, kT0);
    }
    // There are no kills here, so this late hit stretches the episode past 3 s to get it recorded.
    // It also adds a 36th enemy, the one with the least damage.
    hit(kMe, kEnemy, 1, kT0 + 4000);
    const auto live = build_pvp_summary(c, kT0 + 4000);
    EXPECT_EQ(live.nepratele.size(), 36u);
    EXPECT_EQ(live.nepratele[0].nazev, "E44");
    end_pvp_episode(c);
    ASSERT_EQ(c.finished_records.size(), 1u);
    const auto& enemies = c.finished_records[0].pvp->nepratele;
    // The cut applies to the record, not to the live list. Enemies took 100 to 134 damage, and the
    // thirty highest end at 105.
    ASSERT_EQ(enemies.size(), 30u);
    EXPECT_EQ(enemies.back().prijal, 105u); // 134 down to 105
}

TEST_F(PvpEpisode, RowsOfAnUnnamedUser)
{
    c.entity_names.erase(kMe);
    hit(kMe, kEnemy, 100, kT0);
    const auto live = build_pvp_summary(c, kT0);
    ASSERT_EQ(live.strana.size(), 1u);
    EXPECT_EQ(live.strana[0].nazev, "Ty");
    EXPECT_TRUE(live.strana[0].ja);
    EXPECT_EQ(live.strana[0].server_id, 2001);
}

TEST_F(PvpEpisode, HealsOnOurSideNeedACurrentEpisode)
{
    // A heal neither opens an episode nor is credited outside one; the enemy's hit below opens it,
    // and then the same heal counts.
    effect_heal(kMate, kMe, 300, kT0);
    EXPECT_TRUE(c.pvp_side_rows.empty());
    hit(kEnemy, kMe, 10, kT0 + 1, kSorcererSkill);
    effect_heal(kMate, kMe, 300, kT0 + 2);
    EXPECT_EQ(c.pvp_side_rows.at("Kamarad").healing, 300u);
    EXPECT_EQ(c.last_pvp_activity, kT0 + 1); // heals keep nothing alive
    // Skill 15,000,001 is weighed under its base id 15,000,000, with the 10 damage as weight.
    EXPECT_EQ(c.pvp_enemy_rows.at("Cizi").class_skill_weights.at(15'000'000), 10u);
}

} // namespace
} // namespace zv
