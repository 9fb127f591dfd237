/*
 * Feeds built combat payloads to decode_combat_message and checks what it books: hits from direct
 * damage, and heals, shields, absorption and damage from effect amounts. A test works on one
 * FightContext, so earlier messages change how later ones are read: an application stores a caster
 * and a value, updates draw on them, and a break or a buff removal erases them. Tests that look at
 * tallies first set the user's entity and name and open a fight. Where only the hit matters,
 * books_as compares a message with an expected HitEvent, or with nullopt when it must book none.
 */
#include "boj/zpravy/combat_decoder.hpp"

#include "boj/zpravy/fight_rules.hpp"
#include "boj/zpravy/normalizace.hpp"

#include "podpora/combat_payloads.hpp"
#include "podpora/fake_catalog_lookups.hpp"
#include "podpora/payload_builder.hpp"
#include "podpora/tally_probe.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::DirectDamage;
using test::EffectAmount;

constexpr std::uint64_t kNow = 50'000;
// Treated as a shield even when caster and source are the same entity, a case in which
// kUnknownEffect becomes a heal.
constexpr std::uint32_t kFixedShield = 1232000031;
// Nothing is known of this id in advance, so the decoder has to settle heal or shield from the
// caster, the sides or earlier observations.
constexpr std::uint32_t kUnknownEffect = 1100000100;

// GoogleTest builds a new fixture object for each TEST_F, so registries, tallies and counters
// start empty and no test sees another's messages.
struct CombatFixture : ::testing::Test {
    FightContext ctx;

    // With the default time the messages of a test share one moment, so an absorption can meet a
    // hit stamped kNow.
    void feed(const GameMessage& m, std::uint64_t now = kNow) { decode_combat_message(ctx, m, now); }

    // The start lies before kNow (1000 against 50'000), so messages fed at the default time fall
    // inside the fight.
    void open_fight()
    {
        ctx.fight_start = 1000;
        ctx.fight_state = fight_state::open;
    }
    // The user (entity 10, "Ja") and a party member (entity 20, "Kamarad").
    void know_our_side()
    {
        ctx.own_entity = 10;
        ctx.entity_names[10] = "Ja";
        ctx.entity_names[20] = "Kamarad";
        ctx.party = {"Kamarad"};
    }
};

TEST_F(CombatFixture, DirectDamageLayouts)
{
    // An empty event means that the message must book no hit at all.
    struct Case {
        const char* name;
        DirectDamage hit;
        std::optional<HitEvent> event;
    };
    // HitEvent is filled by position: source, target, amount, absorbed, skill, then 1 for a
    // critical, for an effect amount and for a heal. The low four bits of flags choose the layout:
    // 0x14 reads like 4, while 0 and 8 are refused. Flags 5 and 7 carry an absorbed amount, which
    // is capped at the hit's amount, so 5000 absorbed of 900 is booked as 900.
    const std::vector<Case> cases = {
        {"flags 4", {.target = 5, .source = 6, .skill = 11'000'000, .kind = 2, .amount = 900},
         HitEvent{6, 5, 900, 0, 11'000'000, 0, 0, 0}},
        {"prefix 01 00", {.target = 5, .source = 6, .skill = 1, .kind = 2, .amount = 900, .prefix = true},
         HitEvent{6, 5, 900, 0, 1, 0, 0, 0}},
        {"flags 5 with absorbed", {.target = 5, .source = 6, .skill = 1, .kind = 2, .amount = 900, .flags = 5, .absorbed = 300},
         HitEvent{6, 5, 900, 300, 1, 0, 0, 0}},
        {"flags 6 without absorbed", {.target = 5, .source = 6, .skill = 1, .kind = 2, .amount = 900, .flags = 6},
         HitEvent{6, 5, 900, 0, 1, 0, 0, 0}},
        {"flags 7 absorbed above the amount",
         {.target = 5, .source = 6, .skill = 1, .kind = 3, .amount = 900, .flags = 7, .absorbed = 5000},
         HitEvent{6, 5, 900, 900, 1, 1, 0, 0}},
        {"flags with higher bits", {.target = 5, .source = 6, .skill = 1, .kind = 2, .amount = 9, .flags = 0x14},
         HitEvent{6, 5, 9, 0, 1, 0, 0, 0}},
        {"zero marker and one more varint", {.target = 5, .source = 6, .skill = 1, .kind = 2, .amount = 9, .zero_marker = true},
         HitEvent{6, 5, 9, 0, 1, 0, 0, 0}},
        {"critical", {.target = 5, .source = 6, .skill = 1, .kind = 3, .amount = 9}, HitEvent{6, 5, 9, 0, 1, 1, 0, 0}},
        {"self heal", {.target = 5, .source = 5, .skill = 11'000'000, .kind = 2, .amount = 9},
         HitEvent{5, 5, 9, 0, 11'000'000, 0, 0, 1}},
        {"normalised ids", {.target = 1'000'001, .source = 2'000'000, .skill = 1, .kind = 2, .amount = 9},
         HitEvent{normalize_entity_id(2'000'000), 16'961, 9, 0, 1, 0, 0, 0}},
        {"largest amount", {.target = 5, .source = 6, .skill = 1, .kind = 2, .amount = 2'000'000'000},
         HitEvent{6, 5, 2'000'000'000, 0, 1, 0, 0, 0}},
        {"amount too large", {.target = 5, .source = 6, .skill = 1, .kind = 2, .amount = 2'000'000'001}, std::nullopt},
        {"kind 1", {.target = 5, .source = 6, .skill = 1, .kind = 1, .amount = 9}, std::nullopt},
        {"kind 6", {.target = 5, .source = 6, .skill = 1, .kind = 6, .amount = 9}, std::nullopt},
        {"flags 8", {.target = 5, .source = 6, .skill = 1, .kind = 2, .amount = 9, .flags = 8}, std::nullopt},
        {"flags 0", {.target = 5, .source = 6, .skill = 1, .kind = 2, .amount = 9, .flags = 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        // Probes use normalised ids because the booked hit carries those. For example 1'000'001
        // becomes 16'961, which is 1'000'001 - 15 * 65'536.
        const auto probes = test::hit_probes(normalize_entity_id(c.hit.source), normalize_entity_id(c.hit.target), kNow);
        EXPECT_TRUE(test::books_as(probes, test::direct_damage(c.hit), c.event, kNow)) << c.name;
    }
}

TEST_F(CombatFixture, DirectDamageEveryTruncationIsIgnored)
{
    for (std::uint8_t flags : {4, 5, 6, 7}) {
        // Ids and amount are above 127 so that their varints take several bytes, and some cuts
        // fall in the middle of a number rather than between fields.
        DirectDamage hit{.target = 300, .source = 400, .skill = 7, .kind = 2, .amount = 70'000, .flags = flags};
        // Only layouts 5 and 7 hold an absorbed field, so the other two are left without one.
        if (flags != 4 && flags != 6)
            hit.absorbed = 20;
        const auto whole = test::direct_damage(hit);
        const auto probes = test::hit_probes(400, 300, kNow);
        // The cut stops one byte short of the whole payload: losing just the last byte must
        // already suppress the hit, or a partial amount could be booked.
        for (std::size_t cut = 0; cut < whole.payload.size(); ++cut) {
            GameMessage shorter{1080, {whole.payload.begin(), whole.payload.begin() + static_cast<std::ptrdiff_t>(cut)}};
            EXPECT_TRUE(test::books_as(probes, shorter, std::nullopt, kNow)) << "flags " << int(flags) << " cut " << cut;
        }
    }
}

TEST_F(CombatFixture, DirectDamageStartingWith0001IsReadFromOffsetZero)
{
    // Read from offset 0 the flags varint is 1: ignored. Skipping two bytes would have found a hit.
    auto body = test::direct_damage({.target = 5, .source = 6, .skill = 1, .kind = 2, .amount = 9});
    // Only the order 01 00 is a prefix to skip. Here 00 is read as the target and 01 as the flags.
    body.payload.insert(body.payload.begin(), {0x00, 0x01});
    EXPECT_TRUE(test::books_as(test::hit_probes(6, 5, kNow), body, std::nullopt, kNow));
}

TEST_F(CombatFixture, EveryCodeIsCounted)
{
    // Counting comes before any decoding: a code with no known layout and an empty payload of a
    // known code both add one.
    feed(GameMessage{12345, {}});
    feed(GameMessage{12345, {1, 2}});
    feed(GameMessage{1080, {}});
    EXPECT_EQ(ctx.code_counts.count(12345), 2u);
    EXPECT_EQ(ctx.code_counts.count(1080), 1u);
}

TEST_F(CombatFixture, EffectApplicationRegistersCasterAndValue)
{
    // An entry already under the same key shows that a new application overwrites it instead of
    // keeping the old caster and value.
    ctx.effect_registry[EffectKey{5, 9, kUnknownEffect}] = EffectEntry{1, 1000, 1};
    const auto applied = test::effect_amount({.target = 5, .kind = 9, .source = 6, .instance = 9, .effect = kUnknownEffect, .value = 700});
    feed(applied);
    const auto& entry = ctx.effect_registry.at(EffectKey{5, 9, kUnknownEffect});
    EXPECT_EQ(entry.caster, 6u);
    // Credit is given once per application, so a fresh one must start without the mark of a
    // credited fight.
    EXPECT_FALSE(entry.credited_fight);
    EXPECT_EQ(entry.value, 700u);
    EXPECT_TRUE(test::books_as(test::hit_probes(6, 5, kNow), applied, std::nullopt, kNow));

    // One above the limit of 2'000'000'000, so the application leaves no entry behind.
    feed(test::effect_amount({.target = 5, .kind = 9, .source = 6, .instance = 10, .effect = 1, .value = 2'000'000'001}));
    EXPECT_FALSE(ctx.effect_registry.contains(EffectKey{5, 10, 1}));
}

TEST_F(CombatFixture, EffectUpdateHealOrShieldByCaster)
{
    // The source is the user's character in a fight, so a heal it casts is booked.
    ctx.own_entity = 6;
    ctx.entity_names[6] = "Ja";
    open_fight();
    // Caster known from the registry and equal to the source: a heal.
    feed(test::effect_amount({.target = 5, .kind = 9, .source = 6, .instance = 1, .effect = kUnknownEffect, .value = 900}));
    // The heal is the consumed 100, not the remaining 800. The same-source observation is noted as
    // well, for later judgement of this effect.
    feed(test::effect_amount(
        {.target = 5, .kind = 11, .source = 6, .instance = 1, .effect = kUnknownEffect, .value = 800, .consumed = 100}));
    const auto& ja = ctx.tallies.at("Ja");
    EXPECT_EQ(ja.healing, 100u);
    EXPECT_EQ(ja.damage, 0u);
    const auto& skill = ja.per_skill_healing.at(normalize_skill_id(kUnknownEffect));
    EXPECT_EQ(skill.hits, 1u);
    EXPECT_EQ(skill.crit_eligible_hits, 0u); // an effect amount
    EXPECT_EQ(ctx.effect_observations.at(kUnknownEffect).same_source, 1u);

    // Caster different from the source: a shield, no hit event.
    feed(test::effect_amount({.target = 5, .kind = 9, .source = 7, .instance = 2, .effect = kUnknownEffect + 1, .value = 900}));
    // Caster 7 against source 6 makes this a shield. The stored value still moves from 900 to 800,
    // because a later break is limited by it.
    feed(test::effect_amount(
        {.target = 5, .kind = 11, .source = 6, .instance = 2, .effect = kUnknownEffect + 1, .value = 800, .consumed = 100}));
    EXPECT_EQ(ctx.tallies.at("Ja").healing, 100u);
    EXPECT_EQ(ctx.tallies.at("Ja").per_skill_healing.size(), 1u);
    EXPECT_EQ(ctx.effect_observations.at(kUnknownEffect + 1).other_source, 1u);
    EXPECT_EQ(ctx.effect_registry.at(EffectKey{5, 2, kUnknownEffect + 1}).value, 800u);
}

TEST_F(CombatFixture, EffectUpdateWithoutCasterAsksTheSides)
{
    know_our_side();
    open_fight();
    // A tally appears only once something is booked, and at() throws on a missing name, so an
    // absent one counts as 0.
    auto healed = [&] { return ctx.tallies.contains("Ja") ? ctx.tallies.at("Ja").healing : 0; };
    // Unknown caster, source and target on one side: not a shield, so a heal.
    feed(test::effect_amount({.target = 20, .kind = 11, .source = 10, .instance = 3, .effect = kUnknownEffect, .value = 5, .consumed = 40}));
    EXPECT_EQ(healed(), 40u);
    EXPECT_EQ(ctx.tallies.at("Kamarad").heal_sources.at("Ja"), 40u);
    EXPECT_FALSE(ctx.effect_registry.at(EffectKey{20, 3, kUnknownEffect}).caster);
    // Source unknown to us: a shield, absorbed on the member, no heal.
    feed(test::effect_amount({.target = 20, .kind = 11, .source = 999, .instance = 4, .effect = kUnknownEffect, .value = 5, .consumed = 40}));
    EXPECT_EQ(healed(), 40u);
    EXPECT_EQ(ctx.tallies.at("Kamarad").absorbed, 40u);
    // Values above 2,000,000,000 drop the update.
    feed(test::effect_amount({.target = 20, .kind = 11, .source = 10, .instance = 6, .effect = kUnknownEffect, .value = 2'000'000'001, .consumed = 40}));
    feed(test::effect_amount({.target = 20, .kind = 11, .source = 10, .instance = 7, .effect = kUnknownEffect, .value = 5, .consumed = 2'000'000'001}));
    EXPECT_EQ(healed(), 40u);
    // The oversized value is refused before the registry is touched, so no entry without a caster
    // is left.
    EXPECT_FALSE(ctx.effect_registry.contains(EffectKey{20, 6, kUnknownEffect}));
    // Consumed 0 is no heal event.
    feed(test::effect_amount({.target = 20, .kind = 11, .source = 10, .instance = 5, .effect = kUnknownEffect, .value = 5, .consumed = 0}));
    EXPECT_EQ(healed(), 40u);
    EXPECT_EQ(ctx.tallies.at("Ja").per_skill_healing.at(normalize_skill_id(kUnknownEffect)).hits, 1u);
}

TEST_F(CombatFixture, ShieldBreakCutsToStoredValueAndRemovesEntry)
{
    know_our_side();
    open_fight();
    feed(test::effect_amount({.target = 20, .kind = 9, .source = 10, .instance = 1, .effect = kFixedShield, .value = 300}));
    // A remaining value of 0 means the shield broke. The message claims 1000 consumed, but only
    // the stored 300 was left to absorb, so 300 is booked and the entry goes away.
    feed(test::effect_amount({.target = 20, .kind = 11, .source = 10, .instance = 1, .effect = kFixedShield, .value = 0, .consumed = 1000}));
    EXPECT_FALSE(ctx.effect_registry.contains(EffectKey{20, 1, kFixedShield}));
    const auto& kamarad = ctx.tallies.at("Kamarad");
    EXPECT_EQ(kamarad.absorbed, 300u);
    const auto& ja = ctx.tallies.at("Ja");
    EXPECT_EQ(ja.shields_others, 300u);
    // Capacity comes from the application's value, while shields_others comes from what was
    // absorbed. They agree here because the shield was used up.
    EXPECT_EQ(ja.shield_capacity, 300u);
    EXPECT_EQ(ja.per_skill_shields.at(normalize_skill_id(kFixedShield)).uses, 1u);
    EXPECT_EQ(ja.shield_recipients.at("Kamarad"), 300u);
    EXPECT_EQ(ja.first_shield_time, kNow);
}

TEST_F(CombatFixture, ShieldCapacityCreditedOncePerApplication)
{
    know_our_side();
    open_fight();
    auto apply = [&] { feed(test::effect_amount({.target = 10, .kind = 9, .source = 10, .instance = 1, .effect = kFixedShield, .value = 1000})); };
    // Each update reports what remains and what this step used: 1000 falls to 900 and then 800,
    // giving 200 absorbed in total, while the capacity stays at 1000.
    auto update = [&](std::uint64_t remaining, std::uint64_t used) {
        feed(test::effect_amount({.target = 10, .kind = 11, .source = 10, .instance = 1, .effect = kFixedShield, .value = remaining, .consumed = used}));
    };
    apply();
    EXPECT_EQ(ctx.tallies.at("Ja").shield_capacity, 1000u);
    update(900, 100);
    update(800, 100);
    EXPECT_EQ(ctx.tallies.at("Ja").shield_capacity, 1000u);
    EXPECT_EQ(ctx.tallies.at("Ja").shields_self, 200u);
    // Reusing the same instance still counts as a new application, so another 1000 is credited.
    apply();
    EXPECT_EQ(ctx.tallies.at("Ja").shield_capacity, 2000u);
    // No open fight: nothing is credited.
    ctx.fight_state = fight_state::ended;
    apply();
    EXPECT_EQ(ctx.tallies.at("Ja").shield_capacity, 2000u);
}

TEST_F(CombatFixture, ShieldKnownFromObservationsBreakingAtOnceIsCredited)
{
    know_our_side();
    open_fight();
    ctx.effect_observations[kUnknownEffect] = EffectObservation{5, 0};
    // The buff names entity 10 as the caster. That is how the shield reaches "Ja", since the
    // update's source 999 is an unknown entity and no application amount was fed.
    feed(test::buff_applied(20, 8, kUnknownEffect, 10'000, 10, true));
    feed(test::effect_amount({.target = 20, .kind = 11, .source = 999, .instance = 8, .effect = kUnknownEffect, .value = 0, .consumed = 300}));
    // With no stored value to cut to, the consumed 300 stands and also serves as the capacity. The
    // break must be credited before the entry is dropped.
    EXPECT_EQ(ctx.tallies.at("Ja").shield_capacity, 300u);
    EXPECT_EQ(ctx.tallies.at("Ja").shields_others, 300u);
    EXPECT_FALSE(ctx.effect_registry.contains(EffectKey{20, 8, kUnknownEffect}));
}

TEST_F(CombatFixture, ShieldOnMeMeetsTheHitOfTheSameMoment)
{
    know_our_side();
    // The hit precedes the absorption, so the update can amend it: 1000 becomes 600 with 400
    // absorbed. No fight is open, so this matching does not depend on one.
    ctx.recent_hits.push_back(RecentHit{kNow, 77, 1000, 5, 0});
    feed(test::effect_amount({.target = 10, .kind = 11, .source = 77, .instance = 1, .effect = kFixedShield, .value = 50, .consumed = 400}));
    EXPECT_EQ(ctx.recent_hits.back(), (RecentHit{kNow, 77, 600, 5, 400}));
    EXPECT_TRUE(ctx.pending_absorbs.empty());
    // Another attacker: nothing to meet, so the absorption waits.
    feed(test::effect_amount({.target = 10, .kind = 11, .source = 78, .instance = 1, .effect = kFixedShield, .value = 20, .consumed = 30}));
    EXPECT_EQ(ctx.pending_absorbs, (std::vector<PendingAbsorb>{{kNow, 78, 30}}));
    // A party member's hit on me is no attack.
    feed(test::effect_amount({.target = 10, .kind = 11, .source = 20, .instance = 1, .effect = kFixedShield, .value = 10, .consumed = 10}));
    EXPECT_EQ(ctx.pending_absorbs.size(), 1u);
}

TEST_F(CombatFixture, PendingAbsorptionsAreBounded)
{
    know_our_side();
    // Each attacker is different and no hit is waiting, so every absorption would be kept. After
    // 70 of them the list must hold 64.
    for (std::uint64_t i = 0; i < 70; ++i)
        feed(test::effect_amount({.target = 10, .kind = 11, .source = 500 + i, .instance = i, .effect = kFixedShield, .value = 1, .consumed = 5}));
    EXPECT_EQ(ctx.pending_absorbs.size(), 64u);
}

TEST_F(CombatFixture, EffectDamageKinds)
{
    const auto probes = test::hit_probes(6, 5, kNow);
    for (std::uint8_t kind : {2, 10, 74, 3}) {
        const auto m = test::effect_amount({.target = 5, .kind = kind, .source = 6, .instance = 0, .effect = 44, .value = 120});
        // Kinds 2, 10 and 74 are damage, and the seventh field marks the hit as an effect amount.
        // Kind 3 books nothing here, although in direct damage it means a critical.
        const auto expected = kind == 3 ? std::nullopt : std::optional(HitEvent{6, 5, 120, 0, 44, 0, 1, 0});
        EXPECT_TRUE(test::books_as(probes, m, expected, kNow)) << int(kind);
    }
    EXPECT_TRUE(test::books_as(
        probes, test::effect_amount({.target = 5, .kind = 2, .source = 6, .instance = 0, .effect = 44, .value = 2'000'000'001}),
        std::nullopt, kNow));
}

TEST_F(CombatFixture, EffectHeadTruncationsAreIgnored)
{
    const auto whole = test::effect_amount({.target = 5, .kind = 11, .source = 6, .instance = 1, .effect = 44, .value = 9, .consumed = 4});
    const auto probes = test::hit_probes(6, 5, kNow);
    for (std::size_t cut = 0; cut < whole.payload.size(); ++cut) {
        // A new context for each cut keeps an entry written by one truncated message from being
        // blamed on another.
        FightContext fresh;
        const GameMessage shorter{1336, {whole.payload.begin(), whole.payload.begin() + static_cast<std::ptrdiff_t>(cut)}};
        decode_combat_message(fresh, shorter, kNow);
        EXPECT_TRUE(fresh.effect_registry.empty()) << cut;
        EXPECT_TRUE(test::books_as(probes, shorter, std::nullopt, kNow)) << cut;
    }
}

TEST_F(CombatFixture, BuffRemovalClearsEveryEffectOfTheInstance)
{
    test::FakeCatalogLookups catalogs;
    catalogs.protective[600] = ProtectiveSkill{60, 10, 10};
    // The context holds only a pointer, so the catalogue must outlive every message fed after
    // this.
    ctx.catalogs = &catalogs;
    feed(test::buff_applied(5, 9, 600, 10'000, 3, true));
    EXPECT_EQ(ctx.effect_casters.at(InstanceKey{5, 9}), 3u);
    EXPECT_TRUE(ctx.protective_buffs.contains(InstanceKey{5, 9}));
    // Entries are keyed by target, instance and effect. Two share the removed instance, and the
    // third differs only in the instance and must survive.
    ctx.effect_registry[EffectKey{5, 9, 1}] = {};
    ctx.effect_registry[EffectKey{5, 9, 2}] = {};
    ctx.effect_registry[EffectKey{5, 8, 1}] = {};
    feed(test::PayloadBuilder{}.varint(5).u16le(2).varint(9).message(11320)); // not 01 00: ignored
    feed(test::PayloadBuilder{}.varint(5).u16le(1).message(11320));           // no instance: ignored
    EXPECT_EQ(ctx.effect_registry.size(), 3u);
    // One message clears three containers: the caster, the protective buff and both effects of
    // instance 9.
    feed(test::buff_removed(5, 9));
    EXPECT_FALSE(ctx.effect_casters.contains(InstanceKey{5, 9}));
    EXPECT_FALSE(ctx.protective_buffs.contains(InstanceKey{5, 9}));
    EXPECT_EQ(ctx.effect_registry.size(), 1u);
    EXPECT_TRUE(ctx.effect_registry.contains(EffectKey{5, 8, 1}));
}

TEST_F(CombatFixture, BuffWithoutMarkerRegistersProtectionOnly)
{
    test::FakeCatalogLookups catalogs;
    catalogs.protective[600] = ProtectiveSkill{60, 10, 10};
    ctx.catalogs = &catalogs;
    feed(test::buff_applied(5, 9, 600, 10'000, 3, false));
    EXPECT_TRUE(ctx.effect_casters.empty());
    // The end is message time plus duration, 50'000 + 10'000 = 60'000. Without the marker the
    // caster is not stored, but the protection still is.
    EXPECT_EQ(ctx.protective_buffs.at(InstanceKey{5, 9}).end_time, kNow + 10'000);
}

TEST_F(CombatFixture, EffectCastersClearedWhenFull)
{
    // Fills the map to its limit of 8192. The next new instance empties it and is then stored
    // alone, which bounds memory at the price of forgetting older casters.
    for (std::uint64_t i = 0; i < 8192; ++i)
        ctx.effect_casters[InstanceKey{1, i}] = 1;
    feed(test::buff_applied(5, 9, 600, 10'000, 3, true));
    EXPECT_EQ(ctx.effect_casters.size(), 1u);
}

TEST_F(CombatFixture, FullEffectRegistryIsClearedForANewKey)
{
    for (std::uint64_t i = 0; i < 8192; ++i)
        ctx.effect_registry[EffectKey{1, i, 1}] = {};
    // This key was seeded at i = 5, so the map does not grow and clearing would needlessly lose
    // live shields.
    feed(test::effect_amount({.target = 1, .kind = 9, .source = 6, .instance = 5, .effect = 1, .value = 3}));
    EXPECT_EQ(ctx.effect_registry.size(), 8192u); // an existing key: no clearing
    // A different target makes a new key, so the full registry is emptied first and only this
    // entry remains.
    feed(test::effect_amount({.target = 2, .kind = 9, .source = 6, .instance = 5, .effect = 1, .value = 3}));
    EXPECT_EQ(ctx.effect_registry.size(), 1u);
}

} // namespace
} // namespace zv
