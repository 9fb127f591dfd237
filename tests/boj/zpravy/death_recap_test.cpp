/*
 * Checks how the hits kept in a fight context become a death recap. The tests push hits aged
 * relative to one fixed time, call build_death_recap and read the result from last_death in the
 * same context. The cases cover the time window, the choice of the last attacker, sorting and the
 * row limit, names from context or catalog, and the copy kept during PvP. Building empties the
 * ring, so a test that builds twice must push its hits again.
 */
#include "boj/zpravy/death_recap.hpp"

#include "podpora/fake_catalog_lookups.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

constexpr std::uint64_t kNow = 1'000'000;

struct RecapFixture : ::testing::Test {
    FightContext ctx;
    test::FakeCatalogLookups catalogs;
    void SetUp() override { ctx.catalogs = &catalogs; }
    void hit(std::uint64_t ago, std::uint64_t attacker, std::uint64_t amount, std::uint32_t skill = 11'000'001,
             std::uint64_t absorbed = 0)
    {
        // Entries keep the order of the calls, not of their age, and ties in time are settled by
        // that order. The subtraction is unsigned, so ago must not exceed kNow.
        ctx.recent_hits.push_back(RecentHit{kNow - ago, attacker, amount, skill, absorbed});
    }
};

TEST_F(RecapFixture, WindowEdge)
{
    // One millisecond decides: the hit of 1000 is too old, the one exactly 10,000 ms old still
    // counts, so the total is 300 and not 1300.
    hit(10'001, 1, 1000);
    hit(10'000, 2, 300);
    build_death_recap(ctx, kNow);
    ASSERT_TRUE(ctx.last_death);
    ASSERT_EQ(ctx.last_death->utocnici.size(), 1u);
    EXPECT_EQ(ctx.last_death->celkem, 300u);
    EXPECT_EQ(ctx.last_death->cas_ms, kNow);
    EXPECT_TRUE(ctx.recent_hits.empty());
}

TEST_F(RecapFixture, KillerIsNewestDamagingEntry)
{
    hit(3000, 1, 500, 11'000'001);
    hit(2000, 2, 400, 12'000'001);
    hit(2000, 3, 0, 0, 250); // a shield absorption after the last damage
    ctx.pending_absorbs.push_back(PendingAbsorb{kNow, 4, 90}); // committed into the window
    build_death_recap(ctx, kNow);
    const auto& rows = ctx.last_death->utocnici;
    ASSERT_EQ(rows.size(), 4u);
    // Only attacker 2 dealt 400, so the amount identifies the row. Absorptions make rows of their
    // own and add up to 250 + 90 = 340, but cannot take the last-hit mark.
    for (const auto& row : rows)
        EXPECT_EQ(row.posledni, row.poskozeni == 400) << row.poskozeni;
    EXPECT_EQ(ctx.last_death->posledni_skill, 12'000'000u);
    EXPECT_EQ(ctx.last_death->pohlceno_stitem, 340u);
    EXPECT_TRUE(ctx.pending_absorbs.empty());
}

TEST_F(RecapFixture, OnlyAbsorptionsNameTheNewestEntry)
{
    hit(3000, 1, 0, 0, 100);
    hit(1000, 2, 0, 0, 50);
    hit(1000, 3, 0, 0, 10); // same time, later in the ring
    build_death_recap(ctx, kNow);
    for (const auto& row : ctx.last_death->utocnici)
        EXPECT_EQ(row.posledni, row.pohlceno_stitem == 10);
    EXPECT_EQ(ctx.last_death->utocnici.front().pohlceno_stitem, 100u); // sorted by absorbed on equal damage
}

TEST_F(RecapFixture, TwelveAttackersGiveTenRowsButFullSums)
{
    // Damage adds up to 10 * (1 + ... + 12) = 780 and absorption to 78. Attackers 1 and 2, with 10
    // and 20, lose their rows but stay in both sums, so the rows run from 120 down to 30.
    for (std::uint64_t a = 1; a <= 12; ++a) {
        hit(100 * a, a, a * 10, 11'000'001, a);
        hit(100 * a, a, 0, 0, 0); // an empty entry is no hit
    }
    build_death_recap(ctx, kNow);
    const auto& recap = *ctx.last_death;
    ASSERT_EQ(recap.utocnici.size(), 10u);
    EXPECT_EQ(recap.celkem, 780u);
    EXPECT_EQ(recap.pohlceno_stitem, 78u);
    EXPECT_EQ(recap.utocnici.front().poskozeni, 120u);
    EXPECT_EQ(recap.utocnici.back().poskozeni, 30u);
    EXPECT_EQ(recap.utocnici.front().zasahu, 1u);
    EXPECT_TRUE(recap.utocnici.back().posledni == false);
}

TEST_F(RecapFixture, EqualDamageOrderedByAbsorbedThenStable)
{
    hit(500, 1, 100, 5, 10);
    hit(400, 2, 100, 5, 30);
    // Attackers 2 and 3 tie on damage and absorption. This hit is the newest, so its mark shows
    // which of the two equal rows came second.
    hit(300, 3, 100, 5, 30);
    build_death_recap(ctx, kNow);
    const auto& rows = ctx.last_death->utocnici;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].pohlceno_stitem, 30u);
    EXPECT_FALSE(rows[0].posledni); // attacker 2 stays before attacker 3
    EXPECT_TRUE(rows[1].posledni);
    EXPECT_EQ(rows[2].pohlceno_stitem, 10u);
}

TEST_F(RecapFixture, KillingSkillNormalisedOrHidden)
{
    catalogs.skills[1'234'560'000] = "Uder";
    // The id is rounded down to a multiple of 10,000 before the name lookup, so 1,234,567,891
    // finds the entry 1,234,560,000.
    hit(100, 1, 100, 1'234'567'891);
    build_death_recap(ctx, kNow);
    EXPECT_EQ(ctx.last_death->posledni_skill, 1'234'560'000u);
    EXPECT_EQ(ctx.last_death->posledni_skill_nazev, "Uder");

    hit(100, 1, 100, 11'340'028);
    build_death_recap(ctx, kNow);
    EXPECT_FALSE(ctx.last_death->posledni_skill);
    EXPECT_FALSE(ctx.last_death->posledni_skill_nazev);
}

TEST_F(RecapFixture, AttackerNames)
{
    catalogs.bosses_by_template[{2'000'001, 1}] = "Drak";
    ctx.entity_names[1] = "Hrac";
    // With no name in entity_names, the name comes from the catalog by template. Attacker 3 has
    // template 0 and ends with neither name nor template.
    ctx.entities[2] = EntityRecord{std::nullopt, 0, 2'000'001, 0, 1, 0};
    ctx.entities[3] = EntityRecord{std::nullopt, 0, 0, 0, 0, 0};
    hit(100, 1, 300);
    hit(100, 2, 200);
    hit(100, 3, 100);
    build_death_recap(ctx, kNow);
    const auto& rows = ctx.last_death->utocnici;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].nazev, "Hrac");
    EXPECT_FALSE(rows[0].sablona);
    EXPECT_EQ(rows[1].nazev, "Drak");
    EXPECT_EQ(rows[1].sablona, 2'000'001u);
    EXPECT_FALSE(rows[2].nazev);
    EXPECT_FALSE(rows[2].sablona);
}

TEST_F(RecapFixture, EmptyWindowKeepsPreviousRecapAndEmptiesRing)
{
    PosledniSmrt previous;
    previous.cas_ms = 5;
    ctx.last_death = previous;
    hit(20'000, 1, 100);
    build_death_recap(ctx, kNow);
    EXPECT_EQ(ctx.last_death->cas_ms, 5u);
    EXPECT_TRUE(ctx.recent_hits.empty());
}

TEST_F(RecapFixture, CopiedDuringACurrentPvpEpisode)
{
    ctx.pvp_start = 1;
    // Activity exactly 15,000 ms old still counts as current; at 15,001 ms no copy is made.
    ctx.last_pvp_activity = kNow - 15'000;
    hit(100, 1, 100);
    build_death_recap(ctx, kNow);
    ASSERT_EQ(ctx.death_recaps.size(), 1u);
    EXPECT_EQ(ctx.death_recaps[0], *ctx.last_death);

    // With 50 recaps already held, another death must not make the list longer.
    ctx.death_recaps.resize(50);
    hit(100, 1, 100);
    build_death_recap(ctx, kNow);
    EXPECT_EQ(ctx.death_recaps.size(), 50u);

    ctx.death_recaps.clear();
    ctx.last_pvp_activity = kNow - 15'001;
    hit(100, 1, 100);
    build_death_recap(ctx, kNow);
    EXPECT_TRUE(ctx.death_recaps.empty());
}

} // namespace
} // namespace zv
