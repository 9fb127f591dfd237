/*
 * Checks the command dispatcher: which names it accepts, how it refuses bad arguments or missing
 * state, and what accepted commands change. The fixture registers a Boj and a Poe2Watch; call()
 * sends one command and then runs the tasks the dispatcher queued, so direct and asynchronous
 * commands look the same to a test. Effects are read straight from m_boj, which the registry
 * shares. Tests that care when or from where an answer comes use dispatch_command themselves. Some
 * tests poison a lock to pin down the answer given when a shared value cannot be read.
 */
#include "prikazy/dispatch.hpp"

#include "podpora/fake_app.hpp"
#include "podpora/otravit.hpp"
#include "podpora/tcp_klient.hpp"
#include "prikazy/prikazy_boj.hpp"
#include "spolecne/json_cteni.hpp"
#include "stav/boj.hpp"
#include "stav/poe2_watch.hpp"
#include "stav/state_registry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace zv {
namespace {

// Written out by hand to be compared with command_names(): a command added to or dropped from the
// dispatcher fails the test until this list and the count of 36 are changed too.
const std::vector<std::string> k_all_commands = {
    "boj_stav", "boj_spust", "boj_zastav", "boj_novy", "boj_rezim", "boj_region", "boj_moje_postava",
    "boj_funkce", "boj_nahravat", "boj_pety", "boj_buffy", "boj_vybava", "boj_svet", "boj_meny",
    "boj_historie", "boj_smaz_zaznam", "boj_vycisti_historii", "boj_otevri_nahravky", "boj_smaz_nahravky",
    "poe2_najdi_client_txt", "poe2_sleduj", "poe2_stav", "poe2_zastav", "ucet_cekej_na_prihlaseni",
    "ucet_uloz_token", "ucet_nacti_token", "ucet_smaz_token", "ucet_nazev_pc", "nastav_listu",
    "otevri_overlay", "zavri_overlay", "uloz_do_stazenych", "spusteni_stav", "spusteni_nastav",
    "restart_jako_spravce", "app_build",
};

// What one dispatch produced. handled is the dispatcher's return value, answers counts the
// callback's runs so that a missing or doubled answer shows, and answer keeps the latest one.
struct Outcome {
    bool handled = false;
    int answers = 0;
    CommandAnswer answer;
};

// The environment is built from m_states and m_app, and its lambda pushes into m_tasks, so these
// three are declared before m_env.
class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override { register_states(); }
    // A boj_spust that started a real capture must have ended before the process does.
    void TearDown() override
    {
        stop_capture(*m_boj);
        // The wait is bounded: 300 rounds of 10 ms, about 3 seconds, after which the teardown goes
        // on regardless.
        for (int i = 0; i < 300 && m_boj->running->load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    void register_states()
    {
        // The 42 is a mark that a later test looks for in the answer of boj_svet. m_boj is both
        // kept here and registered, so tests and commands work on one object.
        SvetSnimek world;
        world.jadra_ms = 42;
        m_boj = std::make_shared<Boj>(BojSetup{"/d/nahravky-boje", "/d/historie-boje.json", std::nullopt, world});
        m_states.manage(m_boj);
        m_states.manage(std::make_shared<Poe2Watch>());
    }

    // Calls the dispatcher and runs whatever it handed to the asynchronous run time.
    Outcome call(const std::string& name, std::optional<nlohmann::json> args = nlohmann::json::object(),
        std::vector<std::string> repeated = {})
    {
        // Shared with the callback, because an asynchronous command answers later, from its task.
        // The callback holds its own share and cannot be left pointing at a dead local.
        auto outcome = std::make_shared<Outcome>();
        CommandCall c{name, std::move(args), std::move(repeated), "main",
            [outcome](CommandAnswer a) {
                ++outcome->answers;
                outcome->answer = std::move(a);
            }};
        outcome->handled = dispatch_command(m_env, std::move(c));
        // The queue is moved out before anything runs, so a task that queues another cannot
        // disturb the loop. Such a new task stays in m_tasks and is not run here.
        auto tasks = std::move(m_tasks);
        m_tasks.clear();
        for (auto& t : tasks)
            t();
        return *outcome;
    }

    // Arguments as the shell gets them from the page's text.
    Outcome call_text(const std::string& name, const std::string& json)
    {
        StrictJsonRules rules;
        // The parsed object can hold a key only once, so the list of repeated keys is what tells
        // the dispatcher that the text gave one twice.
        rules.repeated_keys = RepeatedKeys::Report;
        auto parsed = read_strict_json(json, rules);
        EXPECT_TRUE(parsed.ok());
        return call(name, parsed.value().value, parsed.value().repeated_keys);
    }

    // The sign-in server's thread holds our application handle: a callback ends it
    // before the handle goes away, instead of leaving it waiting at the exit.
    void finish_sign_in(std::uint16_t port)
    {
        EXPECT_EQ(test::status_line(test::http_exchange(port, "GET /zv-prihlaseni?code=c&state=s HTTP/1.1\r\n\r\n")),
            "HTTP/1.1 200 OK");
        // The 200 shows only that the callback request was answered. The sign-in counts as
        // finished when its event has been recorded, awaited for 500 rounds of 10 ms, about 5
        // seconds.
        auto signed_in = [this] {
            auto events = m_app.recorded().events();
            return std::any_of(events.begin(), events.end(), [](const auto& e) { return e.name == "ucet-prihlaseni"; });
        };
        for (int i = 0; i < 500 && !signed_in(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(signed_in());
    }

    StateRegistry m_states;
    test::FakeApp m_app;
    std::vector<std::function<void()>> m_tasks;
    DispatchEnvironment m_env{m_states, m_app, [this](std::function<void()> t) { m_tasks.push_back(std::move(t)); }};
    std::shared_ptr<Boj> m_boj;
};

// Each command gets an empty argument object. Those that need arguments answer with a refusal,
// which still counts as handled and answered once, so success is not required here.
TEST_F(Dispatcher, HandlesEachOfTheCommandsAndAnswersOnce)
{
    ASSERT_EQ(k_all_commands.size(), 36u);
    // Comparing sets leaves the order free and catches missing names as well as extra ones.
    std::set<std::string> listed(command_names().begin(), command_names().end());
    EXPECT_EQ(listed, std::set<std::string>(k_all_commands.begin(), k_all_commands.end()));

    for (const std::string& name : k_all_commands) {
        Outcome o = call(name);
        EXPECT_TRUE(o.handled) << name;
        EXPECT_EQ(o.answers, 1) << name;
        // A successful answer is the server's port as text. After a refusal there is no sign-in to
        // finish.
        if (name == "ucet_cekej_na_prihlaseni" && o.answer.ok)
            finish_sign_in(static_cast<std::uint16_t>(std::stoul(o.answer.text)));
    }
}

// Names must match exactly: a change of case, a space at either end, a dash for the underscore or
// a trailing newline makes a different name.
TEST_F(Dispatcher, NearMissesAreNotHandledAndRunNothing)
{
    // The NUL case needs its explicit length of 9, eight characters and the NUL. Without it the
    // string would end early and be the valid name boj_novy.
    const std::string near_misses[] = {
        "Boj_novy", "boj_Novy", "BOJ_NOVY", " boj_novy", "boj_novy ", "boj_novyx", "boj_nov", "", "boj_novy\n",
        std::string("boj_novy\0", 9), "boj-novy",
    };
    for (const std::string& name : near_misses) {
        Outcome o = call(name);
        EXPECT_FALSE(o.handled) << name;
        EXPECT_EQ(o.answers, 0) << name;
    }
    // boj_novy raises this flag, so finding it down shows that none of the misspellings reached
    // that command.
    EXPECT_FALSE(m_boj->new_fight_requested->load());
    // The name is quoted untrimmed, hence the two spaces in the text.
    EXPECT_EQ(command_not_found_text(" boj_stav"), "Command  boj_stav not found");
    EXPECT_EQ(command_not_found_text("Boj_stav"), "Command Boj_stav not found");
}

TEST_F(Dispatcher, ArgumentRejectionsUseTheShellTexts)
{
    using nlohmann::json;
    // One row holds a command, its arguments and the full text expected. nullopt means that the
    // call carried raw bytes instead of an object, which is reported differently from an object
    // lacking the key.
    struct Case {
        std::string command;
        std::optional<json> args;
        std::string text;
    };
    // Close cases get different texts. casMs of -1 is an invalid value, an integer outside u64,
    // while 1.5 and "12" are invalid types. boj_funkce also takes its switches as an array by
    // position: five entries fail on length, and [true, 1] fails on its second entry.
    // boj_moje_postava refuses a bytes payload although an object without jmeno is accepted.
    const std::vector<Case> cases = {
        {"nastav_listu", json{{"otevrit", "Otevrit"}},
            "invalid args `overlaye` for command `nastav_listu`: command nastav_listu missing required key overlaye"},
        {"boj_rezim", json::object(),
            "invalid args `jenBossove` for command `boj_rezim`: command boj_rezim missing required key jenBossove"},
        {"boj_rezim", std::nullopt,
            "invalid args `jenBossove` for command `boj_rezim`: command boj_rezim expected a value for key jenBossove "
            "but the IPC call used a bytes payload"},
        {"ucet_uloz_token", std::nullopt,
            "invalid args `token` for command `ucet_uloz_token`: command ucet_uloz_token expected a value for key token "
            "but the IPC call used a bytes payload"},
        {"boj_moje_postava", std::nullopt,
            "invalid args `jmeno` for command `boj_moje_postava`: command boj_moje_postava expected a value for key jmeno "
            "but the IPC call used a bytes payload"},
        {"boj_rezim", json{{"jenBossove", "true"}},
            "invalid args `jenBossove` for command `boj_rezim`: invalid type: string \"true\", expected a boolean"},
        {"boj_nahravat", json{{"zap", nullptr}}, "invalid args `zap` for command `boj_nahravat`: invalid type: null, expected a boolean"},
        {"boj_region", json{{"region", 5}}, "invalid args `region` for command `boj_region`: invalid type: integer `5`, expected a string"},
        {"boj_moje_postava", json{{"jmeno", false}},
            "invalid args `jmeno` for command `boj_moje_postava`: invalid type: boolean `false`, expected a string"},
        {"boj_smaz_zaznam", json{{"casMs", 1.5}},
            "invalid args `casMs` for command `boj_smaz_zaznam`: invalid type: floating point `1.5`, expected u64"},
        {"boj_smaz_zaznam", json{{"casMs", -1}},
            "invalid args `casMs` for command `boj_smaz_zaznam`: invalid value: integer `-1`, expected u64"},
        {"boj_smaz_zaznam", json{{"casMs", "12"}},
            "invalid args `casMs` for command `boj_smaz_zaznam`: invalid type: string \"12\", expected u64"},
        {"boj_funkce", json{{"funkce", json::array({true, true, true, true, true})}},
            "invalid args `funkce` for command `boj_funkce`: invalid length 5, expected fewer elements in array"},
        {"boj_funkce", json{{"funkce", "vse"}},
            "invalid args `funkce` for command `boj_funkce`: invalid type: string \"vse\", expected struct Funkce"},
        {"boj_funkce", json{{"funkce", nullptr}},
            "invalid args `funkce` for command `boj_funkce`: invalid type: null, expected struct Funkce"},
        {"boj_funkce", json{{"funkce", json::array({true, 1})}},
            "invalid args `funkce` for command `boj_funkce`: invalid type: integer `1`, expected a boolean"},
        {"boj_funkce", json{{"funkce", json{{"pety", "ne"}}}},
            "invalid args `funkce` for command `boj_funkce`: invalid type: string \"ne\", expected a boolean"},
        {"otevri_overlay", json{{"id", "boj"}, {"x", 1}, {"sirka", 2}, {"vyska", 3}},
            "invalid args `y` for command `otevri_overlay`: command otevri_overlay missing required key y"},
        {"otevri_overlay", json{{"id", "boj"}, {"x", "1"}, {"y", 1}, {"sirka", 2}, {"vyska", 3}},
            "invalid args `x` for command `otevri_overlay`: invalid type: string \"1\", expected f64"},
        {"spusteni_nastav", json{{"zapnout", 1}},
            "invalid args `zapnout` for command `spusteni_nastav`: invalid type: integer `1`, expected a boolean"},
        {"uloz_do_stazenych", json{{"nazev", "a.json"}, {"obsah", json::array()}},
            "invalid args `obsah` for command `uloz_do_stazenych`: invalid type: sequence, expected a string"},
        {"zavri_overlay", json{{"id", json::object()}},
            "invalid args `id` for command `zavri_overlay`: invalid type: map, expected a string"},
    };
    for (const Case& c : cases) {
        Outcome o = call(c.command, c.args);
        EXPECT_TRUE(o.handled) << c.command;
        ASSERT_EQ(o.answers, 1) << c.command;
        EXPECT_FALSE(o.answer.ok) << c.command;
        EXPECT_EQ(o.answer.text, c.text);
    }
    // None of the rejected calls reached its body.
    EXPECT_FALSE(m_boj->all_fights->load());
    EXPECT_EQ(m_boj->requested_switches.copy(), Funkce{});
}

TEST_F(Dispatcher, FunkceFieldGivenTwiceIsRejectedAndChangesNothing)
{
    // dps is given as false and then as true. The command does not settle for either value: it
    // refuses the whole record, so pety is not applied either.
    Outcome o = call_text("boj_funkce", R"({"funkce":{"dps":false,"pety":true,"dps":true}})");
    EXPECT_EQ(o.answer.text, "invalid args `funkce` for command `boj_funkce`: duplicate field `dps`");
    EXPECT_EQ(m_boj->requested_switches.copy(), Funkce{});

    // Repeats of keys the record ignores, or outside it, are not its business.
    Outcome ignored = call_text("boj_funkce", R"({"funkce":{"jine":1,"jine":2,"dps":false},"x":1,"x":2})");
    EXPECT_TRUE(ignored.answer.ok) << ignored.answer.text;
    // Switches left out of the record count as on, so only dps, the first field, is false.
    EXPECT_EQ(m_boj->requested_switches.copy(), (Funkce{false, true, true, true}));
}

TEST_F(Dispatcher, MissingStateIsReportedBeforeTheArguments)
{
    // The calls below carry no argument object, which boj_rezim refuses as a bytes payload when
    // its state is there. Getting the state text instead proves which check comes first.
    StateRegistry empty;
    DispatchEnvironment env{empty, m_app, {}};
    struct Case {
        std::string command;
        std::string key;
    };
    const Case cases[] = {{"boj_stav", "boj"}, {"boj_rezim", "boj"}, {"boj_spust", "boj"}, {"poe2_stav", "poe2"}, {"poe2_sleduj", "poe2"}};
    for (const Case& c : cases) {
        std::optional<CommandAnswer> got;
        EXPECT_TRUE(dispatch_command(env, CommandCall{c.command, std::nullopt, {}, "main", [&](CommandAnswer a) { got = a; }}));
        ASSERT_TRUE(got) << c.command;
        EXPECT_EQ(got->text, "state not managed for field `" + c.key + "` on command `" + c.command
                + "`. You must call `.manage()` before using this command");
    }
    // Commands without state do not care.
    std::optional<CommandAnswer> build;
    dispatch_command(env, CommandCall{"app_build", std::nullopt, {}, "main", [&](CommandAnswer a) { build = a; }});
    // The answer is JSON, so the text contains the quotes of the string.
    EXPECT_EQ(build->text, "\"67252d5c61-20261214T0626Z\"");
}

TEST_F(Dispatcher, AsyncCommandsAnswerFromTheirTask)
{
    // dispatch_command is used directly here, because call() would run the task before the moment
    // in between could be checked. Even the refusal of the arguments waits for the task: the
    // command is handled and one task is queued, but got stays empty until then.
    std::optional<CommandAnswer> got;
    bool handled = dispatch_command(m_env,
        CommandCall{"spusteni_nastav", std::nullopt, {}, "main", [&](CommandAnswer a) { got = a; }});
    EXPECT_TRUE(handled);
    EXPECT_FALSE(got) << "the dispatcher returns before the task has run";
    ASSERT_EQ(m_tasks.size(), 1u);
    m_tasks.front()();
    ASSERT_TRUE(got);
    EXPECT_NE(got->text.find("bytes payload"), std::string::npos);

    // A main command never goes to the run time.
    call("boj_novy");
    EXPECT_TRUE(m_tasks.empty());
}

TEST_F(Dispatcher, AsynchronousBodyAnswersFromItsTask)
{
    // x is an integer and y a fraction, and both pass as f64. The call therefore gets through the
    // argument checks and fails only in the body, for want of a main window in the fake app.
    Outcome async = call("otevri_overlay", nlohmann::json{{"id", "boj"}, {"x", 1}, {"y", 2.5}, {"sirka", 3}, {"vyska", 4}});
    EXPECT_EQ(async.answer.text, "kod:interni|main window missing") << "the asynchronous body ran";
}

TEST_F(Dispatcher, FlagCommandsSetWhatTheProcessingThreadReads)
{
    EXPECT_EQ(call("boj_novy", std::nullopt).answer.text, "null") << "no arguments needed, so bytes are fine";
    EXPECT_TRUE(m_boj->new_fight_requested->load());

    // The stored flag is the opposite of the argument: jenBossove false sets all_fights to true,
    // and jenBossove true sets it to false.
    call("boj_rezim", nlohmann::json{{"jenBossove", false}});
    EXPECT_TRUE(m_boj->all_fights->load());
    call("boj_rezim", nlohmann::json{{"jenBossove", true}});
    EXPECT_FALSE(m_boj->all_fights->load());

    // Of these texts only the exact kr and tw raise the flag. The others, with capitals, spaces or
    // nothing at all, lower it and still answer null, so an unknown region is not an error.
    for (auto [region, flag] : std::vector<std::pair<std::string, bool>>{
             {"kr", true}, {"eu", false}, {"tw", true}, {"KR", false}, {" kr", false}, {"kr ", false}, {"", false}}) {
        EXPECT_EQ(call("boj_region", nlohmann::json{{"region", region}}).answer.text, "null");
        EXPECT_EQ(m_boj->region_flag->load(), flag) << region;
    }

    // boj_zastav raises whichever flag lies in the slot, so a flag stored by hand is enough and no
    // capture has to run.
    m_boj->stop_flag_slot.store(std::make_shared<std::atomic<bool>>(false));
    EXPECT_EQ(call("boj_zastav").answer.text, "null");
    EXPECT_TRUE(m_boj->stop_flag_slot.copy().value()->load());
    EXPECT_EQ(call("boj_zastav").answer.text, "null") << "stopping again changes nothing";
}

TEST_F(Dispatcher, OwnCharacterNameIsStoredUntrimmedOrNotAtAll)
{
    using nlohmann::json;
    struct Case {
        json args;
        std::optional<std::string> stored;
    };
    // A name of nothing but whitespace clears the store, and Unicode whitespace counts: U+3000,
    // U+00A0 and a tab together are blank. U+200B has no width but is not whitespace, so it is
    // kept as a name. The first six rows alternate between storing and clearing, which gives each
    // of those clears a name to remove.
    const Case cases[] = {
        {json{{"jmeno", " Jmeno "}}, " Jmeno "},
        {json::object(), std::nullopt},
        {json{{"jmeno", "Druhy"}}, "Druhy"},
        {json{{"jmeno", nullptr}}, std::nullopt},
        {json{{"jmeno", "Treti"}}, "Treti"},
        {json{{"jmeno", "   "}}, std::nullopt},
        {json{{"jmeno", "\xE3\x80\x80\xC2\xA0\t"}}, std::nullopt},
        {json{{"jmeno", "\xE2\x80\x8B"}}, "\xE2\x80\x8B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call("boj_moje_postava", c.args).answer.text, "null");
        // The outer optional tells whether the copy worked, the inner one is the name itself, so
        // value() still yields nullopt for a cleared name.
        EXPECT_EQ(m_boj->own_character_name->copy().value(), c.stored) << c.args.dump();
    }
    test::poison(*m_boj->own_character_name);
    EXPECT_EQ(call("boj_moje_postava", json{{"jmeno", "X"}}).answer.text, "null") << "a poisoned store is skipped quietly";
}

TEST_F(Dispatcher, FeatureSwitchesReachTheStatusViewsAndCapture)
{
    using nlohmann::json;
    // Sets up the traces of a running capture without starting one: a stop flag, a fight summary
    // and three views, so that each later switch has something to act on.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_boj->stop_flag_slot.store(stop);
    m_boj->status->with([](MeterStatus& s) { s.souboj = FightSummary{}; });
    m_boj->buff_view->store(BuffView{});
    m_boj->equipment_view->store(EquipmentView{});
    m_boj->pet_view->store(PetView{});

    // Switching dps off removes the fight summary from the status at once. The other three
    // switches stay on, and so the stop flag must stay down.
    call("boj_funkce", json{{"funkce", json{{"dps", false}}}});
    EXPECT_EQ(read_feature_switches(*m_boj), (Funkce{false, true, true, true}));
    EXPECT_FALSE(m_boj->status->copy()->souboj.has_value());
    EXPECT_FALSE(stop->load()) << "a running capture goes on";
    EXPECT_EQ(call("boj_buffy").answer.text, R"({"buffy":[]})");

    // The array form sets the switches by position. With all four off the stop flag goes up, and
    // the three views answer null.
    call("boj_funkce", json{{"funkce", json::array({false, false, false, false})}});
    EXPECT_TRUE(stop->load());
    for (const char* view : {"boj_pety", "boj_buffy", "boj_vybava"})
        EXPECT_EQ(call(view).answer.text, "null") << view;

    // An empty array leaves each switch at its default, on. The equipment and pet views answer
    // again without being stored anew: they had only been hidden.
    call("boj_funkce", json{{"funkce", json::array()}});
    EXPECT_EQ(read_feature_switches(*m_boj), Funkce{});
    EXPECT_EQ(call("boj_buffy").answer.text, "null") << "switching buffy off dropped the view until the next publication";
    EXPECT_NE(call("boj_vybava").answer.text, "null");
    EXPECT_NE(call("boj_pety").answer.text, "null");
    // The status carries its own copy of the switches, which has to follow each change.
    EXPECT_EQ(m_boj->status->copy()->funkce, Funkce{});
}

TEST_F(Dispatcher, ViewsAnswerNullWhenAbsentOrPoisoned)
{
    EXPECT_EQ(call("boj_buffy").answer.text, "null");
    EXPECT_EQ(call("boj_vybava").answer.text, "null");
    EXPECT_EQ(call("boj_meny").answer.text, "null");
    EXPECT_EQ(call("boj_pety").answer.text, "null");
    EXPECT_NE(call("boj_svet").answer.text.find("\"jadra_ms\":42"), std::string::npos) << "the world read at setup";

    // A stored view without items differs from an absent one: it answers an object with an empty
    // list, not null.
    m_boj->currency_view->store(MenyStav{true, {}});
    EXPECT_EQ(call("boj_meny").answer.text, R"({"znamo":true,"polozky":[]})");

    // Both views hold a value at this point, the world from the setup and the currency from the
    // lines above, so the null answers can come only from the poisoned locks.
    test::poison(*m_boj->world_view);
    test::poison(*m_boj->currency_view);
    EXPECT_EQ(call("boj_svet").answer.text, "null");
    EXPECT_EQ(call("boj_meny").answer.text, "null");

    // A poisoned switch lock counts as all on, so the view itself decides.
    m_boj->buff_view->store(BuffView{});
    test::poison(*m_boj->effective_switches);
    EXPECT_EQ(call("boj_buffy").answer.text, R"({"buffy":[]})");
}

TEST_F(Dispatcher, RecordingSwitchAndItsStatusMember)
{
    call("boj_nahravat", nlohmann::json{{"zap", true}});
    EXPECT_TRUE(m_boj->recording_switch->load());
    EXPECT_TRUE(m_boj->status->copy()->nahravat);

    // The recording state is kept twice, as an atomic switch and as a member of the status behind
    // a lock. Poisoning that lock separates the two.
    test::poison(*m_boj->status);
    EXPECT_EQ(call("boj_nahravat", nlohmann::json{{"zap", false}}).answer.text, "null");
    EXPECT_FALSE(m_boj->recording_switch->load()) << "the switch is stored even when the status lock is poisoned";
    // Still true from the first call, since the second could not update the status. The read has
    // to go past the poison to see the old value.
    EXPECT_TRUE(m_boj->status->with_even_if_poisoned([](MeterStatus& s) { return s.nahravat; }));
}

} // namespace
} // namespace zv
