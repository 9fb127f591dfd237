// Mutated and random messages through the dispatcher: nothing may read out of
// bounds (the sanitizer build checks), every booked hit keeps its limits and
// every summary and record stays finite.
#include "boj/zpravy/dispatch.hpp"

#include "boj/historie/zaznam_cteni.hpp"
#include "boj/historie/zaznam_zapis.hpp"
#include "boj/souboj/fight_summary_json.hpp"
#include "boj/souboj/tallies.hpp"

#include "podpora/combat_payloads.hpp"
#include "podpora/dispatch_fuzz_input.hpp"

#include <gtest/gtest.h>

#include <random>

namespace zv {
namespace {

// The seeds share a few entity ids, so that messages act on state left by earlier ones. The raw id
// 1,000,001 stands for entity 16,961, the same one the test sets as its own.
std::vector<GameMessage> valid_messages()
{
    using namespace test;
    return {
        direct_damage({.target = 5, .source = 1'000'001, .skill = 11'000'000, .kind = 3, .amount = 900, .flags = 5, .absorbed = 40}),
        direct_damage({.target = 5, .source = 6, .skill = 1, .kind = 2, .amount = 900, .flags = 7, .absorbed = 4000, .prefix = true}),
        effect_amount({.target = 16'961, .kind = 9, .source = 6, .instance = 1, .effect = 1232000031, .value = 500}),
        effect_amount({.target = 16'961, .kind = 11, .source = 6, .instance = 1, .effect = 1232000031, .value = 0, .consumed = 700}),
        effect_amount({.target = 5, .kind = 2, .source = 6, .instance = 1, .effect = 3, .value = 70}),
        entity_state(5, {{1, 3}, {0, 100}}),
        entity_hp(16'961, 0),
        entity_marker(16'961, 1),
        own_character(1'000'001, "Hrdina", 2017, 9),
        other_character(6, "Soupeř", 13, 3021),
        monster_appears(5, 2'000'001, std::pair{100u, 200u}),
        named_appears(7, "Vlk", 6, 3'000'000),
        entity_gone(5),
        zone_change(12, 1, 2, 3),
        party_roster({{"Kamarad", 50}, {"Druhy", 40}}),
        npc_killed(2'000'001),
        buff_applied(16'961, 3, 1'500'000, 5000, 6, true),
        buff_applied(16'961, 3, 1'500'000, -1, 6, false),
        buff_removed(16'961, 3),
    };
}

TEST(DispatchRobustness, MutatedMessagesKeepTheLimits)
{
    // The fixed seed makes a failing round repeatable. Plain remainders of rng() are used because
    // the engine's sequence is fixed by the standard, while that of the library distributions is
    // not.
    std::mt19937 rng(20'260'101);
    const auto seeds = valid_messages();
    for (int round = 0; round < 400; ++round) {
        // Each round starts from a fresh state, so a broken limit comes from at most 60 messages.
        MeterState state;
        // Own entity, name, party and a running PvP episode are set beforehand, so code that
        // depends on them can be reached from the first message on.
        state.fight.own_entity = 16'961;
        state.fight.entity_names[16'961] = "Hrdina";
        state.fight.party = {"Kamarad"};
        state.fight.pvp_start = 1;
        std::int64_t time = 1'000'000;
        for (int i = 0; i < 60; ++i) {
            GameMessage m = seeds[rng() % seeds.size()];
            switch (rng() % 4) {
            case 0:
                // A remainder by zero is undefined, hence the check. The new length is always
                // shorter than the old one and may be 0.
                if (!m.payload.empty())
                    m.payload.resize(rng() % m.payload.size());
                break;
            case 1:
                for (int k = 0; k < 3 && !m.payload.empty(); ++k)
                    m.payload[rng() % m.payload.size()] = static_cast<std::uint8_t>(rng());
                break;
            case 2:
                for (int k = 0; k < 8; ++k)
                    m.payload.push_back(static_cast<std::uint8_t>(rng()));
                break;
            // About a quarter of the messages go through unchanged and build up state for the
            // damaged ones to act on.
            default:
                break;
            }
            // Time moves on by 0 to 4999 ms and never goes back; a whole round spans less than
            // 300,000 ms.
            dispatch_game_message(state, m, time += rng() % 5000);
        }
        for (const auto& [name, t] : state.fight.tallies) {
            // The hit count is widened first, because three hits at the limit already make
            // 6,000,000,000, too much for 32 bits.
            EXPECT_LE(t.damage, std::uint64_t{t.hits} * 2'000'000'000u) << name;
            EXPECT_LE(t.effective_damage, t.damage) << name;
            EXPECT_LE(t.critical_hits, t.crit_eligible_hits) << name;
        }
        for (const auto& hit : state.fight.recent_hits)
            EXPECT_LE(hit.amount, 2'000'000'000u);
        // NaN or infinity would be written as null where a number always stands.
        const std::string summary = fight_summary_json(compute_fight_summary(state.fight, static_cast<std::uint64_t>(time)));
        // The search is for exact text, so these strings must follow the writer's spacing: a blank
        // after the colon would let a null go unnoticed.
        for (const char* key : {"\"trvani_s\":null", "\"dps\":null", "\"hps\":null", "\"sps\":null", "\"podil\":null",
                                "\"krit_pct\":null", "\"aktivni_s\":null", "\"tym_dps\":null"})
            EXPECT_EQ(summary.find(key), std::string::npos) << key;
        // A finished record must read back, or the whole history would not.
        close_fights_at_stop(state.fight);
        for (const auto& record : take_finished_records(state.fight)) {
            JsonWriter w;
            serialize_history_record(w, record);
            auto tree = parse_json_tree(w.take());
            // The value is used on the next line, so a failed parse has to stop the test here.
            ASSERT_TRUE(tree.ok());
            auto back = read_history_record(tree.value());
            ASSERT_TRUE(back.ok());
            // The comparison covers the whole record, so numbers must be written with enough
            // digits to read back equal.
            EXPECT_EQ(back.value(), record);
        }
        // Message content makes these containers grow, so their caps must hold after any mix of
        // messages.
        EXPECT_LE(state.fight.pending_absorbs.size(), 64u);
        EXPECT_LE(state.fight.recent_hits.size(), 512u);
        EXPECT_LE(state.fight.learned_dummy_templates.size(), 64u);
    }
}

TEST(DispatchRobustness, RandomBytes)
{
    std::mt19937 rng(7);
    std::vector<std::uint8_t> input;
    for (int round = 0; round < 300; ++round) {
        // Lengths run from 0 to 2047, so the called function must also accept an empty buffer.
        input.resize(rng() % 2048);
        for (auto& b : input)
            b = static_cast<std::uint8_t>(rng());
        test::run_dispatch_fuzz_input(input.data(), input.size());
    }
    // There is no result to compare here; the test passes by getting through all the rounds.
    SUCCEED();
}

} // namespace
} // namespace zv
