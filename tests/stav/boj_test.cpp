/*
 * Tests the shared fight state: what it holds after construction, how stopping a capture and
 * pushing the feature switches act on it, and how the registry hands it out. The values sit behind
 * locks that can be poisoned, and much of the file pins down what happens then: a poisoned value
 * is skipped or read as a default, and the remaining steps go on.
 */
#include "stav/boj.hpp"

#include "boj/souboj/meter_status_json.hpp"
#include "podpora/otravit.hpp"
#include "stav/state_registry.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

BojSetup setup_for_test()
{
    return BojSetup{"/data/cz.brindlemoor.app/nahravky-boje", "/data/cz.brindlemoor.app/historie-boje.json", {}, {}};
}

TEST(Boj, StartsWithTheSetupValues)
{
    // The world and the pets get values that differ from zero, so the checks below show that they
    // come from the setup and not from defaults.
    SvetSnimek world;
    world.posun_serveru_ms = -5;
    PetView pets;
    pets.sbirka_celkem = 200;
    Boj boj(BojSetup{"/d/nahravky-boje", "/d/historie-boje.json", pets, world});

    EXPECT_FALSE(boj.running->load());
    EXPECT_FALSE(boj.new_fight_requested->load());
    EXPECT_FALSE(boj.all_fights->load());
    EXPECT_FALSE(boj.region_flag->load());
    EXPECT_FALSE(boj.recording_switch->load());
    // Two levels of optional: the outer one is empty only if the lock is poisoned, the inner one
    // tells whether a value has been set.
    EXPECT_FALSE(boj.own_character_name->copy().value().has_value());
    EXPECT_EQ(boj.pet_view->copy().value()->sbirka_celkem, 200u);
    EXPECT_EQ(boj.world_view->copy().value()->posun_serveru_ms, -5);
    EXPECT_FALSE(boj.equipment_view->copy().value().has_value());
    EXPECT_FALSE(boj.buff_view->copy().value().has_value());
    EXPECT_FALSE(boj.currency_view->copy().value().has_value());
    EXPECT_EQ(boj.parked_meter_state->copy().value(), nullptr);
    EXPECT_EQ(boj.effective_switches->copy(), Funkce{});
    EXPECT_EQ(boj.requested_switches.copy(), Funkce{});
    EXPECT_TRUE(Funkce{}.dps && Funkce{}.pety && Funkce{}.buffy && Funkce{}.vybava);
    // The slot starts with a flag that is already set, so a stop before any capture changes nothing.
    EXPECT_TRUE(boj.stop_flag_slot.copy().value()->load());

    JsonWriter w;
    // The whole text is compared, so the order of the keys and the nulls for absent values are
    // fixed too, as is the recordings folder taken from the setup.
    serialize_meter_status(boj.status->copy().value(), w);
    EXPECT_EQ(w.text(),
        R"({"bezi":false,"npcap":false,"zdroj":null,"spravce":false,"chyba":null,"adapteru":0,"spojeni":null,)"
        R"("paketu":0,"ramcu":0,"zahozeno":0,"nahravat":false,"nahravka":null,"nahravka_mb":0.0,)"
        R"("slozka_nahravek":"/d/nahravky-boje","nahravky_mb":0.0,)"
        R"("funkce":{"dps":true,"pety":true,"buffy":true,"vybava":true},"souboj":null,"postava":null,)"
        R"("server":null,"mapa":null,"poloha":null})");
}

TEST(Boj, RecordingsFolderThatIsNotUtf8IsShownWithReplacements)
{
    Boj boj(BojSetup{"/d/\xFF" "x", "/d/historie-boje.json", {}, {}});
    EXPECT_EQ(boj.status->copy()->slozka_nahravek, "/d/\xEF\xBF\xBDx");
}

TEST(Boj, StopCaptureSetsTheCurrentFlagOnly)
{
    Boj boj(setup_for_test());
    auto old_flag = boj.stop_flag_slot.copy().value();
    // Each capture is given a flag of its own through the slot, and stopping sets whichever flag
    // the slot holds at that moment.
    auto fresh = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(boj.stop_flag_slot.store(fresh));
    stop_capture(boj);
    EXPECT_TRUE(fresh->load());

    auto next = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(boj.stop_flag_slot.store(next));
    test::poison(boj.stop_flag_slot);
    stop_capture(boj);
    EXPECT_FALSE(next->load()) << "a poisoned slot sets nothing";
}

TEST(Boj, PushFeatureSwitchesCarriesOutEachConsequence)
{
    struct Case {
        const char* name;
        Funkce requested;
        bool souboj_kept;
        bool buffs_kept;
        bool stop_set;
    };
    // Turning one feature off clears only what belongs to it: the fight for dps, the buff view for
    // buffy. The capture itself is stopped in the row where nothing is left on.
    const Case cases[] = {
        {"all on", {true, true, true, true}, true, true, false},
        {"dps off", {false, true, true, true}, false, true, false},
        {"buffy off", {true, true, false, true}, true, false, false},
        {"all off", {false, false, false, false}, false, false, true},
    };
    for (const Case& c : cases) {
        Boj boj(setup_for_test());
        // The initial flag of a new state is already set, so an unset one has to be stored first
        // for a stop to show.
        auto stop = std::make_shared<std::atomic<bool>>(false);
        boj.stop_flag_slot.store(stop);
        // The fight and the buffs are filled in beforehand; otherwise an empty value afterwards
        // would prove nothing.
        boj.status->with([](MeterStatus& s) { s.souboj = FightSummary{}; });
        boj.buff_view->store(BuffView{BuffViewRow{}});
        boj.requested_switches.store(c.requested);

        push_feature_switches(boj);

        EXPECT_EQ(read_feature_switches(boj), c.requested) << c.name;
        auto status = boj.status->copy().value();
        EXPECT_EQ(status.funkce, c.requested) << c.name;
        EXPECT_EQ(status.souboj.has_value(), c.souboj_kept) << c.name;
        EXPECT_EQ(boj.buff_view->copy().value().has_value(), c.buffs_kept) << c.name;
        EXPECT_EQ(stop->load(), c.stop_set) << c.name;
    }
}

TEST(Boj, PoisonedSwitchLocksCountAsAllOn)
{
    {
        Boj boj(setup_for_test());
        // All features are stored as off before the poisoning. If that value were still used, the
        // capture would be stopped; the default of all on leaves the flag unset.
        boj.requested_switches.store(Funkce{false, false, false, false});
        test::poison(boj.requested_switches);
        auto stop = std::make_shared<std::atomic<bool>>(false);
        boj.stop_flag_slot.store(stop);
        push_feature_switches(boj);
        EXPECT_EQ(read_feature_switches(boj), Funkce{});
        EXPECT_FALSE(stop->load());
    }
    {
        Boj boj(setup_for_test());
        boj.requested_switches.store(Funkce{true, false, true, true});
        test::poison(*boj.effective_switches);
        push_feature_switches(boj);
        // The default hides the requested value here, while the status below still receives it,
        // pety off included.
        EXPECT_EQ(read_feature_switches(boj), Funkce{}) << "a poisoned effective lock reads as all on";
        // The later steps still run.
        EXPECT_EQ(boj.status->copy()->funkce, (Funkce{true, false, true, true}));
    }
    {
        Boj boj(setup_for_test());
        boj.requested_switches.store(Funkce{false, true, true, true});
        // With dps off this fight would normally be cleared. It survives because the poisoned
        // status is not touched.
        boj.status->with([](MeterStatus& s) { s.souboj = FightSummary{}; });
        test::poison(*boj.status);
        push_feature_switches(boj);
        // A plain copy of a poisoned lock gives nothing, so the content must be read past the
        // poisoning.
        auto status = boj.status->with_even_if_poisoned([](MeterStatus& s) { return s; });
        EXPECT_EQ(status.funkce, Funkce{}) << "a store into a poisoned status is skipped";
        EXPECT_TRUE(status.souboj.has_value());
        // The effective switches have a lock of their own, so they took the requested value in
        // spite of the poisoned status.
        EXPECT_EQ(read_feature_switches(boj), (Funkce{false, true, true, true}));
    }
}

TEST(StateRegistry, KeepsTheFirstValuePerType)
{
    StateRegistry states;
    EXPECT_EQ(states.get<Boj>(), nullptr);
    auto boj = std::make_shared<Boj>(setup_for_test());
    EXPECT_TRUE(states.manage(boj));
    // A second value of a type is refused and the first stays, so pointers handed out earlier keep
    // naming the registered object.
    EXPECT_FALSE(states.manage(std::make_shared<Boj>(setup_for_test())));
    EXPECT_EQ(states.get<Boj>(), boj.get());
    EXPECT_EQ(states.get_shared<Boj>(), boj);
    EXPECT_EQ(states.get<int>(), nullptr);
}

} // namespace
} // namespace zv
