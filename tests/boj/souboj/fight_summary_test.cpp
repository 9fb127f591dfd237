/*
 * Puts the fight state c into a known condition, through the fixture's hit and effect_heal or by
 * writing its maps and rings directly, and checks what compute_fight_summary derives from it. The
 * current time is an argument in milliseconds, so limits such as the minimum second are tested to
 * the exact value without waiting. Tallies are keyed by player name while hits carry entity ids,
 * so who counts as the user or as a party member depends on the names known when the summary is
 * computed. Class detection is also called directly, because its tie rules are easier to pin on
 * bare lists of skills.
 */
#include "boj/souboj/player_class.hpp"
#include "boj/souboj/tallies.hpp"

#include "boj/souboj/tally_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace zv {
namespace {

using namespace test;

using FightSummaryTest = TallyFixture;

// Throws on a missing row, so the test fails with the name instead of reading past the end. The
// result refers into s.radky, so s must outlive it.
const PlayerRow& row_of(const FightSummary& s, const std::string& name)
{
    auto it = std::find_if(s.radky.begin(), s.radky.end(), [&](const PlayerRow& r) { return r.nazev == name; });
    if (it == s.radky.end())
        throw std::runtime_error("no row " + name);
    return *it;
}

TEST_F(FightSummaryTest, DurationAndProgress)
{
    // With no hit yet the duration is 0; the one-second minimum applies once a fight has begun.
    auto s = compute_fight_summary(c, kT0);
    EXPECT_EQ(s.trvani_s, 0.0);
    EXPECT_FALSE(s.probiha);
    EXPECT_FALSE(s.boss);

    hit(kMe, kBoss, 100, kT0);
    hit(kMe, kBoss, 100, kT0 + 300);
    s = compute_fight_summary(c, kT0 + 300);
    // The hits are 300 ms apart, but a begun fight counts as at least one second. Past that the
    // real length is used, as the 2.5 below shows.
    EXPECT_EQ(s.trvani_s, 1.0);
    EXPECT_TRUE(s.probiha);
    hit(kMe, kBoss, 100, kT0 + 2500);
    EXPECT_EQ(compute_fight_summary(c, kT0 + 2500).trvani_s, 2.5);
}

TEST_F(FightSummaryTest, TeamSharesRatesAndOrder)
{
    c.own_server_known = true;
    c.own_server_word = 2017;
    c.server_words["Kamarad"] = 2100;
    c.entity_names[30] = "Cizi"; // not of the team
    // The trailing 1 marks a critical hit. With the plain second hit that makes one of two, hence
    // krit_pct 0.5 below.
    hit(kMe, kBoss, 3000, kT0, kGladiatorSkill, 1);
    hit(kMe, kBoss, 1000, kT0 + 4000);
    hit(kMate, kBoss, 6000, kT0 + 100, kTemplarSkill);
    // A tally from outside the party. If it were counted, celkem would be 109,999 instead of
    // 10,000 and a third row would appear.
    c.tallies["Cizi"].damage = 99'999;
    effect_heal(kMate, kMe, 500, kT0 + 200);
    // Shield figures are set by hand: 300 over the 3 s between first and last shield gives sps
    // 100, and 300 of a capacity of 1200 gives stity_vyuziti 0.25.
    c.tallies["Kamarad"].shields_others = 300;
    c.tallies["Kamarad"].shield_capacity = 1200;
    c.tallies["Kamarad"].first_shield_time = kT0;
    c.tallies["Kamarad"].last_shield_time = kT0 + 3000;

    const auto s = compute_fight_summary(c, kT0 + 4000);
    EXPECT_EQ(s.ja, "Ja");
    EXPECT_EQ(s.parta, (std::vector<std::string>{"Kamarad"}));
    EXPECT_EQ(s.celkem, 10'000u);
    EXPECT_EQ(s.celkem_leceni, 500u);
    EXPECT_EQ(s.tym_stity, 300u);
    ASSERT_EQ(s.radky.size(), 2u);
    EXPECT_EQ(s.radky[0].nazev, "Kamarad"); // more damage first
    const auto& ja = row_of(s, "Ja");
    EXPECT_TRUE(ja.ja);
    EXPECT_EQ(ja.server_id, 2017);
    EXPECT_EQ(ja.aktivni_s, 4.0);
    // Ja dealt 3000 + 1000 over the 4 s between the two hits, so 1000 per second, and 4000 of the
    // team's 10,000 is a share of 0.4.
    EXPECT_EQ(ja.dps, 1000.0);
    EXPECT_EQ(ja.podil, 0.4);
    EXPECT_EQ(ja.krit_pct, 0.5);
    EXPECT_EQ(ja.zasahu, 2u);
    EXPECT_EQ(ja.prijate_leceni, 500u);
    EXPECT_EQ(ja.zdroje_leceni, (std::vector<ZdrojLeceni>{{"Kamarad", 500}}));
    const auto& kamarad = row_of(s, "Kamarad");
    EXPECT_FALSE(kamarad.ja);
    EXPECT_EQ(kamarad.server_id, 2100);
    EXPECT_EQ(kamarad.aktivni_s, 1.0); // one hit: at least a second
    EXPECT_EQ(kamarad.hps, 500.0);
    EXPECT_EQ(kamarad.podil_leceni, 1.0);
    EXPECT_EQ(kamarad.sps, 100.0);
    EXPECT_EQ(kamarad.podil_stitu, 1.0);
    EXPECT_EQ(kamarad.stity_vyuziti, 0.25);
    // The sum of the members' own rates, 1000 + 6000. Dividing the team total by the fight's
    // length would give 10,000 / 4 = 2500 instead.
    EXPECT_EQ(s.tym_dps, 7000.0);
    EXPECT_EQ(s.tym_hps, 500.0);
    EXPECT_EQ(s.rezim, "boss");
}

TEST_F(FightSummaryTest, ZeroDivisorsGiveZeroOrNull)
{
    // A hit for 0 leaves the team total at 0, so the damage share below has a zero divisor and
    // must still be 0.0, not NaN.
    hit(kMe, kBoss, 0, kT0);
    effect_heal(kMate, kMate, 40, kT0 + 10); // a member who only healed
    const auto s = compute_fight_summary(c, kT0);
    EXPECT_EQ(s.celkem, 0u);
    const auto& kamarad = row_of(s, "Kamarad");
    EXPECT_EQ(kamarad.poskozeni, 0u);
    EXPECT_EQ(kamarad.dps, 0.0);
    EXPECT_EQ(kamarad.aktivni_s, 1.0);
    EXPECT_EQ(kamarad.podil, 0.0);
    EXPECT_EQ(kamarad.krit_pct, 0.0);
    // No shield capacity is known, so the usage is empty rather than 0; the rates and shares
    // around it fall back to 0.
    EXPECT_FALSE(kamarad.stity_vyuziti);
    EXPECT_EQ(kamarad.sps, 0.0);
    EXPECT_EQ(kamarad.podil_stitu, 0.0);
    // A tally with nothing in it yields no row.
    EXPECT_EQ(std::count_if(s.radky.begin(), s.radky.end(), [](const PlayerRow& r) { return r.nazev == "Ja"; }), 0);
}

TEST_F(FightSummaryTest, UnknownUserNameLeavesThePartyAlone)
{
    hit(kMe, kBoss, 100, kT0);
    hit(kMate, kBoss, 100, kT0);
    // The name is removed after the hits, so Ja's 100 damage is already stored under it. Without
    // the name that tally can't be tied to the user: it gets no row and stays out of celkem, and
    // no other member is marked as the user.
    c.entity_names.erase(kMe);
    const auto s = compute_fight_summary(c, kT0);
    EXPECT_FALSE(s.ja);
    ASSERT_EQ(s.radky.size(), 1u);
    EXPECT_EQ(s.radky[0].nazev, "Kamarad");
    EXPECT_FALSE(s.radky[0].ja);
    EXPECT_EQ(s.celkem, 100u);
}

TEST_F(FightSummaryTest, SkillListsAreCut)
{
    hit(kMe, kBoss, 1, kT0);
    auto& t = c.tallies["Ja"];
    // The amounts run from 100 to 140, the largest being skill 11,400,000 at i = 40. It must
    // therefore lead both the detailed list of 40 and the short list of 5.
    for (std::uint32_t i = 0; i < 41; ++i)
        t.per_skill_damage[11'000'000 + i * 10'000] = SkillTally{100 + i, 1, 0, 1};
    for (std::uint32_t i = 0; i < 3; ++i)
        t.per_skill_healing[17'000'000 + i * 10'000] = SkillTally{10 + i, 1, 0, 1};
    // Makes Ha to Hl, with 5 for the first two and 1 for the rest; Hz with 5 brings it to 13
    // sources, of which ten are kept. The order is by amount, then by name, so Hz follows Hb yet
    // precedes Hc.
    for (int i = 0; i < 12; ++i)
        t.heal_sources["H" + std::string(1, static_cast<char>('a' + i))] = i < 2 ? 5 : 1;
    t.heal_sources["Hz"] = 5;
    const auto s = compute_fight_summary(c, kT0);
    const auto& ja = row_of(s, "Ja");
    ASSERT_EQ(ja.skilly_detail.size(), 40u);
    EXPECT_EQ(ja.skilly_detail.front().poskozeni, 140u);
    EXPECT_EQ(ja.skilly_detail.back().poskozeni, 101u); // the smallest one is cut
    ASSERT_EQ(ja.skilly.size(), 5u);
    EXPECT_EQ(ja.skilly[0], (std::pair<std::uint32_t, std::uint64_t>{11'400'000, 140}));
    EXPECT_EQ(ja.skilly_leceni.size(), 3u);
    ASSERT_EQ(ja.zdroje_leceni.size(), 10u);
    EXPECT_EQ(ja.zdroje_leceni[0], (ZdrojLeceni{"Ha", 5}));
    EXPECT_EQ(ja.zdroje_leceni[1], (ZdrojLeceni{"Hb", 5}));
    EXPECT_EQ(ja.zdroje_leceni[2], (ZdrojLeceni{"Hz", 5}));
    EXPECT_EQ(ja.zdroje_leceni[3], (ZdrojLeceni{"Hc", 1}));
}

TEST_F(FightSummaryTest, ForeignClassSkillsLoseTheirNames)
{
    catalogs.skills[12'030'000] = "Templar strike";
    catalogs.skills[11'020'000] = "Gladiator strike";
    catalogs.icons[11'020'000] = "/ikony-skillu/g.webp";
    // 5000 under the templar skill against 100 under the gladiator one makes Kamarad a templar.
    // The weaker skill keeps its amount in the list but loses its name and icon, as it belongs to
    // another class.
    hit(kMate, kBoss, 5000, kT0, kTemplarSkill);
    hit(kMate, kBoss, 100, kT0, kGladiatorSkill);
    hit(kStranger, kMate, 300, kT0, kGladiatorSkill, 0, 300); // absorbed under the gladiator id
    const auto s = compute_fight_summary(c, kT0);
    const auto& kamarad = row_of(s, "Kamarad");
    ASSERT_TRUE(kamarad.trida);
    EXPECT_EQ(kamarad.trida->klic, "templar");
    ASSERT_EQ(kamarad.skilly_detail.size(), 2u);
    EXPECT_EQ(kamarad.skilly_detail[0].nazev, "Templar strike");
    EXPECT_EQ(kamarad.skilly_detail[1].poskozeni, 100u);
    EXPECT_FALSE(kamarad.skilly_detail[1].nazev);
    EXPECT_FALSE(kamarad.skilly_detail[1].ikona);
    // Absorbed damage is listed under the attacker's skill, so an id of a class other than the
    // row's own is normal here and keeps its name and icon.
    ASSERT_EQ(kamarad.skilly_pohlceno.size(), 1u);
    EXPECT_EQ(kamarad.skilly_pohlceno[0].nazev, "Gladiator strike");
    EXPECT_EQ(kamarad.skilly_pohlceno[0].ikona, "/ikony-skillu/g.webp");
}

TEST_F(FightSummaryTest, ClassDetection)
{
    // Codes are stored by player name and are a fallback: they decide when no skill scores, as the
    // last three cases show.
    c.class_codes["Kod30"] = 30;
    c.class_codes["Kod37"] = 37;
    using Entries = std::vector<std::pair<std::uint32_t, std::uint64_t>>;
    struct Case {
        const char* name;
        Entries entries;
        std::string player;
        ClassTieRule rule;
        std::optional<std::string> klic;
    };
    // The class comes from the first two digits of the skill id, 11 giving gladiator and 12
    // templar. In a LastKey tie the class keys are compared as text, so "templar" beats "sorcerer"
    // in either order although 12 is below 15. FirstReached depends on the order of the entries,
    // so there the sorcerer listed first wins.
    const std::vector<Case> cases = {
        {"19,000,001 and 19,005,000 never count", {{19'000'001, 50}, {19'005'000, 50}}, "X", ClassTieRule::LastKey, std::nullopt},
        {"ten digits count by their first two", {{1'112'345'678, 1}}, "X", ClassTieRule::LastKey, "gladiator"},
        {"below eight digits never count", {{2'015'000, 10}, {9'999'999, 10}}, "X", ClassTieRule::LastKey, std::nullopt},
        {"11340028 never counts", {{11'340'028, 10}}, "X", ClassTieRule::LastKey, std::nullopt},
        {"highest score wins", {{15'000'000, 10}, {12'000'000, 11}}, "X", ClassTieRule::FirstReached, "templar"},
        {"an amount of 0 scores 1", {{16'000'000, 0}}, "X", ClassTieRule::FirstReached, "spiritmaster"},
        {"PvP tie: the key sorting last", {{15'000'000, 10}, {12'000'000, 10}}, "X", ClassTieRule::LastKey, "templar"},
        {"PvP tie the other way round", {{12'000'000, 10}, {15'000'000, 10}}, "X", ClassTieRule::LastKey, "templar"},
        {"PvE tie: the first to reach it", {{15'000'000, 10}, {12'000'000, 10}}, "X", ClassTieRule::FirstReached, "sorcerer"},
        {"no scoring skill, class code 30", {}, "Kod30", ClassTieRule::FirstReached, "cleric"},
        {"no scoring skill, class code 37", {}, "Kod37", ClassTieRule::FirstReached, std::nullopt},
        {"skills beat the code", {{19'100'000, 1}}, "Kod30", ClassTieRule::FirstReached, "brawler"},
    };
    for (const auto& k : cases) {
        const auto cls = detect_player_class(k.entries, k.player, c, k.rule);
        // Has to be an ASSERT: once both sides agree on having a value, *k.klic below can't be
        // read from an empty optional.
        ASSERT_EQ(cls.has_value(), k.klic.has_value()) << k.name;
        if (cls) {
            EXPECT_EQ(cls->klic, *k.klic) << k.name;
        }
    }
    // The icon's file name doesn't follow the class key: prefix 16 is spiritmaster, yet its
    // picture is named Elementalist.
    EXPECT_EQ(class_for_prefix(16)->ikona, "/ikony-trid/UT_Class_Elementalist_Large.webp");
    EXPECT_EQ(class_for_code(17)->klic, "assassin");
    EXPECT_EQ(class_for_code(13)->klic, "ranger");
}

TEST_F(FightSummaryTest, BossStatusByClass)
{
    c.entities[kBoss].hp = 8'000'000;
    c.entities[kDummy].hp = 500'000;
    hit(kMe, kBoss, 1'000'000, kT0);
    auto s = compute_fight_summary(c, kT0);
    ASSERT_TRUE(s.boss);
    EXPECT_EQ(s.boss->nazev, "Drak");
    EXPECT_EQ(s.boss->druh, "boss");
    EXPECT_EQ(s.boss->sablona, 5000u);
    // The hit is taken off the last known HP, 8,000,000 - 1,000,000. Against a maximum of
    // 10,000,000 that gives hp_pct 0.7, and Ja's own hit is a pct_boss of 0.1.
    EXPECT_EQ(s.boss->hp, 7'000'000u);
    EXPECT_EQ(s.boss->hp_pct, 0.7);
    EXPECT_EQ(row_of(s, "Ja").pct_boss, 0.1);
    ASSERT_TRUE(s.boss->zbyva_s);
    EXPECT_EQ(*s.boss->zbyva_s, 7.0); // 1,000,000 in the ring over the minimum second

    // Ended as a kill, the fight reports 0 HP even though the last known value was 7,000,000, and
    // there is no time to kill left to estimate.
    end_fight(c, true);
    s = compute_fight_summary(c, kT0);
    EXPECT_EQ(s.boss->hp, 0u);
    EXPECT_TRUE(s.boss->zabit);
    EXPECT_EQ(s.boss->hp_pct, 0.0);
    EXPECT_FALSE(s.boss->zbyva_s);
    EXPECT_FALSE(s.probiha);

    fresh();
    c.entities[kDummy].hp = 500'000;
    hit(kMe, kDummy, 1000, kT0);
    s = compute_fight_summary(c, kT0);
    ASSERT_TRUE(s.boss);
    EXPECT_EQ(s.boss->druh, "figurina");
    EXPECT_EQ(s.boss->hp, 499'000u);
    // For a training dummy the HP is still counted down, 500,000 - 1000, but the values relative
    // to a maximum and the time to kill stay empty.
    EXPECT_FALSE(s.boss->hp_pct);
    EXPECT_FALSE(s.boss->zbyva_s);
    EXPECT_FALSE(row_of(s, "Ja").pct_boss);
}

TEST_F(FightSummaryTest, TimeToKillFromHpSamplesOrFromTheDamageRing)
{
    c.entities[kBoss].hp = 9'000'000;
    // The fight starts with this hit, 500 ms before now. It leaves 8,970,000 HP, and the damage
    // ring alone gives 30,000 per second because of the minimum second.
    hit(kMe, kBoss, 30'000, kT0 + 19'500);
    const std::uint64_t now = kT0 + 20'000;
    struct Case {
        const char* name;
        std::vector<HpSample> samples;
        double rate;
    };
    // The HP drop is used when the oldest sample in the window is at least 2 s old: 130,000 over 2
    // s is 65,000 per second. In the third case the sample 20,001 ms old is ignored, leaving
    // 400,000 over 4 s, or 100,000. Too short a span, or no drop, falls back to the ring.
    const std::vector<Case> cases = {
        {"oldest sample 1.5 s old: the ring", {{now - 1500, 9'500'000}, {now, 8'970'000}}, 30'000},
        {"samples 2 s apart", {{now - 2000, 9'100'000}, {now, 8'970'000}}, 65'000},
        {"older samples out of the window", {{now - 20'001, 20'000'000}, {now - 4000, 9'370'000}, {now, 8'970'000}}, 100'000},
        {"no drop: the ring", {{now - 5000, 8'970'000}, {now, 8'970'000}}, 30'000},
    };
    for (const auto& k : cases) {
        c.target_hp_ring.assign(k.samples.begin(), k.samples.end());
        const auto s = compute_fight_summary(c, now);
        ASSERT_TRUE(s.boss && s.boss->zbyva_s) << k.name;
        EXPECT_DOUBLE_EQ(*s.boss->zbyva_s, 8'970'000.0 / k.rate) << k.name;
    }
    // The ring divides by the time since the fight's start, at least one second.
    c.target_hp_ring.clear();
    // 400 ms after the start still divides by one second; 2 s after it the same 30,000 damage
    // halves to 15,000 per second.
    EXPECT_DOUBLE_EQ(*compute_fight_summary(c, kT0 + 19'900).boss->zbyva_s, 8'970'000.0 / 30'000);
    EXPECT_DOUBLE_EQ(*compute_fight_summary(c, kT0 + 21'500).boss->zbyva_s, 8'970'000.0 / 15'000);
}

TEST_F(FightSummaryTest, OrdinaryFightHintAndUnidentifiedMembers)
{
    hit(kMe, kMob, 10, kT0);
    // The hint lasts up to and including 8 s after the hit on the ordinary monster; one
    // millisecond more ends it.
    EXPECT_TRUE(compute_fight_summary(c, kT0 + 8000).bezny_boj);
    EXPECT_FALSE(compute_fight_summary(c, kT0 + 8001).bezny_boj);
    // With every fight being measured the hint has no purpose, so it stays off even 10 ms after
    // the hit.
    c.all_fights = true;
    EXPECT_FALSE(compute_fight_summary(c, kT0 + 10).bezny_boj);
    EXPECT_EQ(compute_fight_summary(c, kT0).rezim, "vse");

    // Treti and Ctvrty have no known entity, so two members lack an identity. The result is the
    // smaller of that number and the number of unidentified attackers: one attacker gives 1, three
    // give 2.
    c.party = {"Kamarad", "Druhy", "Treti", "Ctvrty"};
    c.entity_names[50] = "Druhy";
    c.other_attackers = {300};
    EXPECT_EQ(compute_fight_summary(c, kT0).parta_bez_identity, 1u);
    c.other_attackers = {300, 301, 302};
    EXPECT_EQ(compute_fight_summary(c, kT0).parta_bez_identity, 2u);
}

TEST_F(FightSummaryTest, LastDeathAndTheKeptPvpSummary)
{
    c.last_death = PosledniSmrt{kT0, 500, 0, {}, std::nullopt, std::nullopt};
    // The kept summary is marked with 77, a value the empty live episode can't produce, so the
    // checks show which of the two was returned.
    PvpSummary kept;
    kept.celkem = 77;
    c.last_pvp_summary = kept;
    auto s = compute_fight_summary(c, kT0);
    EXPECT_EQ(s.posledni_smrt, c.last_death);
    ASSERT_TRUE(s.pvp);
    EXPECT_EQ(s.pvp->celkem, 77u);
    c.pvp_start = kT0;
    c.last_pvp_activity = kT0;
    s = compute_fight_summary(c, kT0);
    ASSERT_TRUE(s.pvp);
    EXPECT_TRUE(s.pvp->probiha);
    EXPECT_EQ(s.pvp->celkem, 0u); // the live episode, not the kept one
}

} // namespace
} // namespace zv
