// A replayed capture's records in the real shell: the pets view on the pets page, and the status
// record's own position as a dot on a map the user calibrated.

#include "kontext/kontext.hpp"
#include "podpora/gtk_smycka.hpp"
#include "podpora/vystup_prikazu.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/shell.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace zv {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::in_page;
using test::pump_until;

// A file that cannot be opened gives an empty text, on which the JSON parser in meter_fixture()
// throws.
std::string read_file(const std::filesystem::path& p)
{
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

json meter_fixture(const std::string& name)
{
    // The records the program's own replay sent (web/tests/fixtures/boj/obnov.sh).
    auto path = std::filesystem::path(__FILE__).parent_path() / "../../../web/tests/fixtures/boj" / name;
    // The path starts from this source file's place at compile time, so the tests need the source
    // tree where it was built but do not depend on the working directory.
    return json::parse(read_file(path));
}

// Points the home and XDG folders at a temporary place before any test runs, so the shell neither
// reads nor changes the user's own settings. It must happen before the first shell is created,
// because GLib looks these folders up once and keeps the result.
class MapsPetsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The process id keeps parallel runs apart. Ids are reused, so leftovers of an earlier run
        // are removed first.
        home = std::filesystem::temp_directory_path() / ("zv-mapy-pety-gui-" + std::to_string(::getpid()));
        std::filesystem::remove_all(home);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    }
    void TearDown() override { std::filesystem::remove_all(home); }

    std::filesystem::path folder() const { return home / ".config" / "cz.brindlemoor.app"; }

    std::filesystem::path home;
};

// Registered while statics are set up, since GoogleTest wants its environments before the tests
// are run. GoogleTest owns the object and deletes it, so this pointer is only for reading its
// paths.
MapsPetsEnvironment* g_env = static_cast<MapsPetsEnvironment*>(::testing::AddGlobalTestEnvironment(new MapsPetsEnvironment));

// Goes into the store as the user's settings. The texts expected below are English, and to_maps()
// clicks the card of this same game, so changes here must follow there.
const json k_user = {{"jazyk", "en"}, {"region", "global-eu"}, {"uvodHotovo", true}, {"mojeHry", {"aion2"}}};

// Each test calls start() itself, because the stored files and the first answers must be in place
// before the shell and its page come up.
class MapsPets : public ::testing::Test {
protected:
    // `files` go into the store folder before the shell starts, by name.
    void start(const std::map<std::string, json>& files)
    {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d)
            GTEST_SKIP() << "no display";
        // The folder is shared by all tests in the process, so it is emptied each time; otherwise
        // one test's stored map would show up in the next.
        std::filesystem::remove_all(g_env->folder());
        std::filesystem::create_directories(g_env->folder());
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the shell can read it.
        std::ofstream(g_env->folder() / "nastaveni.json") << json{{"nastaveni", k_user}}.dump();
        for (auto& [name, content] : files)
            std::ofstream(g_env->folder() / name) << content.dump();
        m_context = build_app_context(embedded_web_assets());
        ShellHooks hooks;
        // A test's own answer wins over the fixed ones, and it is looked up at each call, so it
        // can be changed while the shell runs. Commands that only need a reply get null, and a
        // name found nowhere is turned down with false.
        hooks.command = [this](AppHandle&, CommandCall call) {
            m_calls.push_back(call.name);
            if (auto a = m_answers.find(call.name); a != m_answers.end())
                call.answer({true, a->second});
            else if (call.name == "boj_stav")
                call.answer({true, R"({"bezi":false,"npcap":true,"paketu":0})"});
            else if (call.name == "spusteni_stav")
                call.answer({true, "false"});
            else if (call.name == "otevri_overlay" || call.name == "nastav_listu" || call.name == "boj_region"
                     || call.name == "boj_funkce" || call.name == "boj_moje_postava" || call.name == "boj_buffy"
                     || call.name == "boj_pety" || call.name == "boj_vybava")
                call.answer({true, "null"});
            else if (call.name == "boj_historie")
                call.answer({true, "[]"});
            else
                return false;
            return true;
        };
        hooks.close_requested = [](AppHandle& app, std::string_view label) {
            if (label != "main")
                return false;
            (void)app.hide_window(label);
            return true;
        };
        ShellOptions options;
        options.args = {"zv-app"};
        auto shell = create_shell(m_context, std::move(hooks), std::move(options));
        ASSERT_TRUE(shell.ok()) << shell.error().display();
        m_shell = std::move(shell.value());
    }

    bool wait_for(std::string_view selector, std::chrono::milliseconds limit = 30s)
    {
        return test::page_has(*m_shell, "main", selector, limit);
    }

    // Waits for the element first, because calling click() on a missing one would throw in the
    // page. The result tells that the element was there, not what the click did.
    bool click(std::string_view selector, std::chrono::milliseconds limit = 30s)
    {
        if (!wait_for(selector, limit))
            return false;
        // Dumping the selector as JSON gives a quoted and escaped JavaScript string, so selectors
        // with double quotes, such as [data-menu="domu"], are safe to paste into the script.
        page("document.querySelector(" + json(std::string(selector)).dump() + ").click(); return true;");
        return true;
    }

    // A failed script gives a text that is not valid JSON, so it cannot be mistaken for a real
    // result and a polling test simply tries again.
    std::string page(const std::string& body) { return in_page(*m_shell, "main", body).value_or("<no answer>"); }

    // The result is still JSON: the text 37/40 comes back with quotes around it, and a missing
    // element comes back as null.
    std::string text_of(const std::string& selector)
    {
        return page("const e = document.querySelector(" + json(selector).dump() + "); return e ? e.textContent.trim() : null;");
    }

    // Home, the game's card and its maps tool, the way a user gets there.
    void to_maps()
    {
        ASSERT_TRUE(click("[data-menu=\"domu\"]"));
        ASSERT_TRUE(click("[data-hra-karta=\"aion2\"]"));
        ASSERT_TRUE(click("[data-rychly=\"mapa\"]"));
        ASSERT_TRUE(wait_for("[data-pohled=\"mapa\"]"));
    }

    // Command name to the JSON text it is answered with.
    std::map<std::string, std::string> m_answers;
    AppContext m_context;
    std::unique_ptr<Shell> m_shell;
    std::vector<std::string> m_calls;
};

// Level, threshold and the rest to the maximum are passed as json so that they can be null, as the
// threshold of a pet at its maximum is.
json pet(int id, const char* name, json level, int souls, json threshold, json to_max)
{
    return {{"id", id}, {"nazev", name}, {"ikona", nullptr}, {"rod", "Fera"}, {"level", level},
            {"souly", souls}, {"prah", threshold}, {"do_max", to_max}};
}

// The meter's pets view as the game gave it: 37 of 40 owned, 12 maxed, a shop of two, one pet nearby.
json pets_view()
{
    // json::array is written out because a braced list whose items are all pairs starting with a
    // string would become an object. The totals and lists are separate on purpose: 40 - 37 gives 3
    // missing although only one missing pet is listed, so the page has to count from the totals.
    return {{"znama", true},
            {"z_pameti", false},
            {"mam", 37},
            {"sbirka_celkem", 40},
            {"na_max", 12},
            {"chybi", json::array({{{"id", 1001}, {"nazev", "Black Dragon"}, {"ikona", nullptr}, {"rod", "Fera"}}})},
            {"ne_max", json::array({pet(1001, "Black Dragon", 0, 3, 10, 90), pet(1002, "Wise Owl", 2, 12, 25, 60)})},
            {"obchod", json::array({{{"pet", pet(1002, "Wise Owl", 2, 12, 25, 60)}, {"nakupu", 3}},
                                    {{"pet", pet(1003, "Stone Turtle", 5, 0, nullptr, 0)}, {"nakupu", nullptr}}})},
            {"obchod_cislo", 1},
            {"okoli", json::array({{{"pet", pet(1001, "Black Dragon", 0, 3, 10, 90)}, {"monster", 3}}})},
            {"posledni", json::array({pet(1002, "Wise Owl", 2, 12, 25, 60)})},
            {"mapa", meter_fixture("stav-boss.json")["mapa"]}};
}

TEST_F(MapsPets, TheGamesPetCollectionShowsOnThePetsPage)
{
    const json view = pets_view();
    // Set before start(), since the page may ask for the status as soon as it runs.
    m_answers["boj_stav"] = meter_fixture("stav-boss.json").dump();
    start({});
    to_maps();
    ASSERT_TRUE(click("[data-zalozka=\"pety\"]"));
    ASSERT_TRUE(wait_for("[data-pohled=\"pety\"]"));
    // The view also comes by event, as the meter sends it when the collection changes.
    m_answers["boj_pety"] = view.dump();
    // The event is sent again on every round, because one sent before the page listens is lost.
    // Repeating it is harmless, as each carries the whole view.
    ASSERT_TRUE(pump_until([&] {
        m_shell->handle().emitter().emit("boj-pety", view.dump());
        return text_of("[data-mam]") == "\"37/40\"";
    }, 30s)) << text_of("[data-pohled=\"pety\"]");
    EXPECT_NE(text_of("[data-sbirka]").find("3 missing"), std::string::npos) << text_of("[data-sbirka]");
    EXPECT_NE(text_of("[data-na-max]").find("12"), std::string::npos) << text_of("[data-na-max]");
    // Of the two pets on offer, Stone Turtle has no threshold and 0 left to the maximum, so it
    // counts as maxed; Wise Owl still needs 60.
    EXPECT_EQ(text_of("[data-obchod] h2"), "\"Pet shop · 1 of 2 maxed\"");
    // The offers keep the order of the shop list: Wise Owl is "ma", Stone Turtle is "max".
    EXPECT_EQ(page("return [...document.querySelectorAll('[data-nabidka]')].map((e) => e.dataset.nabidka);"), R"(["ma","max"])");
    // Black Dragon is at level 0 with 3 souls of the 10 it needs, and the view reports 3 monsters
    // for it.
    EXPECT_NE(text_of("[data-okoli]").find("3/10 to summon · 3 monsters"), std::string::npos) << text_of("[data-okoli]");
    EXPECT_NE(text_of("[data-posledni]").find("Lv 2 · 12/25 · 60 to max"), std::string::npos) << text_of("[data-posledni]");
}

// A 40x30 picture: the own map the user made, kept inline in the store file.
constexpr const char* k_picture =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAACgAAAAeCAIAAADRv8uKAAAAK0lEQVR4nO3NMQ0AAAgDsAlDBHKQjww4mvRvavpExGKxWCwWi8VisVj8N15qDML9dmp2/wAAAABJRU5ErkJggg==";

TEST_F(MapsPets, TheReplayedPositionShowsAsADotOnACalibratedMap)
{
    json status = meter_fixture("stav-boss.json");
    const int zone = status["mapa"].get<int>();
    // Game (x, y) to picture fractions: the replay's point lands at (0.25, 0.75).
    const double gx = status["poloha"]["x"].get<double>(), gy = status["poloha"]["y"].get<double>();
    // The six numbers form an affine map: a*x + b*y + c across and d*x + e*y + f down. The offsets
    // are worked back from the point itself: with x = 1000, c is 0.25 - 0.1 = 0.15, and 0.1 + 0.15
    // gives 0.25 again. The test thus holds for whatever position the fixture contains.
    const json calibration = {{"zona", zone}, {"a", 0.0001}, {"b", 0.0}, {"c", 0.25 - 0.0001 * gx},
                              {"d", 0.0}, {"e", 0.0001}, {"f", 0.75 - 0.0001 * gy}};
    const json maps = {{"mapy", json::array({{{"id", "moje-mapa"}, {"nazev", "Own map"}, {"obrazek", k_picture},
                                              {"zdroj", "vlastni"}, {"kalibrace", calibration}, {"vrstvy", json::array()}}})},
                       {"aktivni", "moje-mapa"}};
    // The same status without a position, so that the map first comes up with no dot and a later
    // one must come from the events.
    json idle = status;
    idle["poloha"] = nullptr;
    m_answers["boj_stav"] = idle.dump();
    start({{"mapy.json", maps}});
    to_maps();
    ASSERT_TRUE(wait_for("[data-prohlizec] img.mapa"));
    EXPECT_EQ(page("return document.querySelectorAll('[data-prohlizec] [data-ja]').length;"), "0");

    // The fixture carries the time of its capture; the position is stamped with the present so
    // that it can pass for a live one.
    auto now_ms = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
    // Another zone's position is not drawn on this map.
    json elsewhere = status;
    elsewhere["mapa"] = zone + 1;
    elsewhere["poloha"]["cas_ms"] = now_ms();
    // The command's answer and the event are kept the same, so the page sees one state whichever
    // way it learns of it.
    m_answers["boj_stav"] = elsewhere.dump();
    m_shell->handle().emitter().emit("boj-stav", elsewhere.dump());
    // There is nothing to wait for when a dot must not appear, so the page simply gets a second to
    // draw a wrong one.
    pump_until([] { return false; }, 1s);
    EXPECT_EQ(page("return document.querySelectorAll('[data-prohlizec] [data-ja]').length;"), "0");

    status["poloha"]["cas_ms"] = now_ms();
    m_answers["boj_stav"] = status.dump();
    // A missing dot gives null and keeps the loop going; only a dot marked "ziva" ends it.
    ASSERT_TRUE(pump_until([&] {
        m_shell->handle().emitter().emit("boj-stav", status.dump());
        return page("return document.querySelector('[data-prohlizec] [data-ja]')?.dataset.ja ?? null;") == "\"ziva\"";
    }, 30s)) << text_of("[data-poloha]");
    // Where the dot sits, as fractions of the drawn picture.
    auto at = json::parse(page("const i = document.querySelector('[data-prohlizec] img.mapa').getBoundingClientRect();"
                               "const d = document.querySelector('[data-prohlizec] [data-ja]').getBoundingClientRect();"
                               "return { x: (d.left + d.width / 2 - i.left) / i.width, y: (d.top + d.height / 2 - i.top) / i.height };"),
                          nullptr, false);
    // Parsing runs without exceptions, so a failed script gives a discarded value that is caught
    // here and not a throw. The fractions compare centres: with the picture's left edge at 100 and
    // a width of 400, a dot centred at 200 sits at 0.25.
    ASSERT_TRUE(at.is_object()) << at;
    // The tolerance of 0.03 leaves room for rounding in the layout; on the 40 pixel wide picture
    // it is 1.2 of its pixels.
    EXPECT_NEAR(at["x"].get<double>(), 0.25, 0.03) << at;
    EXPECT_NEAR(at["y"].get<double>(), 0.75, 0.03) << at;
    EXPECT_TRUE(wait_for("[data-poloha-stav=ziva]", 10s)) << text_of("[data-poloha]");
}

} // namespace
} // namespace zv
