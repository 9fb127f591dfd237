// The pages in the real shell, from the embedded table: what only the shell
// shows. A setting changed in the page lands in the store file, a shortcut the
// pages register fires on a key press, the page's window buttons act on the
// window, and the first paint is reported as a figure.

#include "aplikace/lista.hpp"
#include "kontext/kontext.hpp"
#include "podpora/gtk_smycka.hpp"
#include "podpora/vystup_prikazu.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/shell.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace zv {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::in_page;
using test::pump_until;
using test::run_capture;

std::string read_file(const std::filesystem::path& p)
{
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each case gets an empty roaming folder of its own, and a window manager when the machine has one,
// so that minimise and maximise mean something under Xvfb.
class PagesEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        home = std::filesystem::temp_directory_path() / ("zv-stranky-gui-" + std::to_string(::getpid()));
        std::filesystem::remove_all(home);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        const char* d = std::getenv("DISPLAY");
        if (d && *d && !run_capture("command -v openbox").empty()) {
            wm_pid = ::fork();
            if (wm_pid == 0) {
                ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
                ::_exit(127);
            }
        }
    }
    void TearDown() override
    {
        // Gone before the next window test starts on the same display.
        if (wm_pid > 0 && ::kill(wm_pid, SIGTERM) == 0)
            ::waitpid(wm_pid, nullptr, 0);
        std::filesystem::remove_all(home);
    }

    std::filesystem::path folder() const { return home / ".config" / "cz.brindlemoor.app"; }

    std::filesystem::path home;
    pid_t wm_pid = 0;
};

PagesEnvironment* g_env = static_cast<PagesEnvironment*>(::testing::AddGlobalTestEnvironment(new PagesEnvironment));

class Pages : public ::testing::Test {
protected:
    void start(const std::optional<json>& settings)
    {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d)
            GTEST_SKIP() << "no display";
        std::filesystem::remove_all(g_env->folder());
        if (settings) {
            std::filesystem::create_directories(g_env->folder());
            std::ofstream(g_env->folder() / "nastaveni.json") << json{{"nastaveni", *settings}}.dump();
        }
        m_context = build_app_context(embedded_web_assets());
        ShellHooks hooks;
        hooks.command = [this](AppHandle&, CommandCall call) {
            m_calls.push_back({call.name, call.args.value_or(json::object())});
            if (auto a = m_answers.find(call.name); a != m_answers.end())
                call.answer({true, a->second});
            else if (call.name == "boj_stav")
                call.answer({true, R"({"bezi":false,"npcap":true,"paketu":0})"});
            else if (call.name == "spusteni_stav")
                call.answer({true, "false"});
            else if (call.name == "otevri_overlay" || call.name == "nastav_listu" || call.name == "boj_region"
                     || call.name == "boj_funkce" || call.name == "boj_moje_postava")
                call.answer({true, "null"});
            else
                return false;
            return true;
        };
        // The page's close button must reach the shell's close request; what the program then does with and
        // without a tray host is the close rule's own test (okna_a_lista_gui_test). Here it only hides.
        hooks.close_requested = [](AppHandle& app, std::string_view label) {
            if (label != "main")
                return false;
            (void)app.hide_window(label);
            return true;
        };
        ShellOptions options;
        options.args = {"zv-app"};
        m_started = std::chrono::steady_clock::now();
        auto shell = create_shell(m_context, std::move(hooks), std::move(options));
        ASSERT_TRUE(shell.ok()) << shell.error().display();
        m_shell = std::move(shell.value());
    }

    bool wait_for(std::string_view selector, std::chrono::milliseconds limit = 30s)
    {
        return test::page_has(*m_shell, "main", selector, limit);
    }

    std::string page(const std::string& body) { return in_page(*m_shell, "main", body).value_or("<no answer>"); }

    json invoke(const std::string& name)
    {
        auto r = page("try { return await window.__ZV__.invoke(" + json(name).dump() + ", {}); } catch (e) { return 'refused: ' + e; }");
        return json::parse(r, nullptr, false);
    }

    bool called(std::string_view name) const
    {
        for (auto& c : m_calls)
            if (c.first == name)
                return true;
        return false;
    }

    std::optional<json> stored_settings() const
    {
        auto text = read_file(g_env->folder() / "nastaveni.json");
        auto j = json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.contains("nastaveni"))
            return std::nullopt;
        return j["nastaveni"];
    }

    // Answers of program commands set by a case, before the defaults above.
    std::map<std::string, std::string> m_answers;
    AppContext m_context;
    std::unique_ptr<Shell> m_shell;
    std::vector<std::pair<std::string, json>> m_calls;
    std::chrono::steady_clock::time_point m_started;
};

const json k_done_user = {{"jazyk", "cs"}, {"region", "global-eu"}, {"uvodHotovo", true}, {"mojeHry", {"aion2"}}};

TEST_F(Pages, ANewUsersIntroductionAndALanguageChangeLandInTheStoreFile)
{
    start(std::nullopt);
    ASSERT_TRUE(wait_for("[data-pohled=uvod]"));
    page("document.querySelector('[data-uvod-preskocit]').click(); return true;");
    ASSERT_TRUE(wait_for("[data-rozlozeni]"));
    std::optional<json> saved;
    ASSERT_TRUE(pump_until([&] { return (saved = stored_settings()) && saved->value("uvodHotovo", false); }));
    EXPECT_EQ((*saved)["region"], "global-eu");
    EXPECT_EQ((*saved)["mojeHry"], json::parse(R"(["aion2"])"));

    page("const s = document.querySelector('[data-jazyk]'); s.value = 'de';"
         "s.dispatchEvent(new Event('change', { bubbles: true })); return true;");
    ASSERT_TRUE(pump_until([&] { return (saved = stored_settings()) && saved->value("jazyk", "") == "de"; }));
    ASSERT_TRUE(wait_for("[data-jazyk-stranky=de]"));
    EXPECT_EQ(page("return document.querySelector('[data-menu=knihovna]').textContent.trim();"), "\"▦Spielebibliothek\"");
    // The tray got its labels in the new language.
    EXPECT_TRUE(pump_until([&] {
        for (auto& [name, args] : m_calls)
            if (name == "nastav_listu" && args.value("konec", "") == "Beenden")
                return true;
        return false;
    }));
}

TEST_F(Pages, AShortcutThePagesRegisterFiresOnAKeyPress)
{
    if (run_capture("command -v xdotool").empty())
        GTEST_SKIP() << "no xdotool";
    start(k_done_user);
    ASSERT_TRUE(wait_for("[data-rozlozeni]"));
    // The shortcuts are registered before `boj_funkce` in the start sequence; Alt+1 is the timer overlay's.
    ASSERT_TRUE(pump_until([&] { return called("boj_funkce"); }));
    // Overlays cannot be switched on while the start-up update check runs, so the key is pressed again until the
    // page takes it (each press before that does nothing, as it should).
    bool opened = false;
    for (int i = 0; i < 20 && !opened; ++i) {
        ASSERT_NE(run_capture("xdotool key alt+1 && echo sent"), "");
        opened = pump_until([&] { return called("otevri_overlay"); }, 1s);
    }
    ASSERT_TRUE(opened);
    for (auto& [name, args] : m_calls) {
        if (name == "otevri_overlay") {
            EXPECT_EQ(args, json::parse(R"({"id":"timer","x":40,"y":40,"sirka":280,"vyska":160})"));
        }
    }
    std::optional<json> saved;
    EXPECT_TRUE(pump_until([&] { return (saved = stored_settings()) && (*saved)["overlaye"]["timer"]["zapnuto"] == true; }));
}

TEST_F(Pages, TheWindowButtonsDoWhatTheySay)
{
    if (run_capture("command -v openbox").empty())
        GTEST_SKIP() << "no window manager for minimise and maximise";
    start(k_done_user);
    ASSERT_TRUE(wait_for("[data-okno=maximalizovat]"));
    pump_until([] { return false; }, 500ms);
    page("document.querySelector('[data-okno=maximalizovat]').click(); return true;");
    EXPECT_TRUE(pump_until([&] { return invoke("plugin:window|is_maximized") == true; }, 10s));
    // The icon follows: restore is offered now.
    EXPECT_TRUE(wait_for("[data-okno=obnovit]", 10s));
    page("document.querySelector('[data-okno=obnovit]').click(); return true;");
    EXPECT_TRUE(pump_until([&] { return invoke("plugin:window|is_maximized") == false; }, 10s));
    EXPECT_TRUE(wait_for("[data-okno=maximalizovat]", 10s));

    page("document.querySelector('[data-okno=minimalizovat]').click(); return true;");
    EXPECT_TRUE(pump_until([&] { return invoke("plugin:window|is_minimized") == true; }, 10s));
    page("window.__ZV__.invoke('plugin:window|unminimize', {}); return true;");
    EXPECT_TRUE(pump_until([&] { return invoke("plugin:window|is_minimized") == false; }, 10s));

    // The close button asks the shell to close main, which this test's rule answers by hiding it.
    page("document.querySelector('[data-okno=zavrit]').click(); return true;");
    EXPECT_TRUE(pump_until([&] { return invoke("plugin:window|is_visible") == false; }, 10s));
    EXPECT_TRUE(m_shell->handle().has_window("main"));
}

// A figure, not a limit: how long the main page takes to its first paint in WebKitGTK.
TEST_F(Pages, FirstPaintOfTheMainPage)
{
    start(k_done_user);
    ASSERT_TRUE(wait_for("[data-rozlozeni]"));
    auto shown = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_started).count();
    ASSERT_TRUE(pump_until([&] { return page("return performance.getEntriesByName('zv-hlavni-snimek').length;") == "1"; }));
    // The page marks the frame after its first screen and after the main layout (WebKitGTK has no paint entries).
    auto figures = page("const m = (n) => performance.getEntriesByName(n)[0]?.startTime ?? null;"
                        "const n = performance.getEntriesByType('navigation')[0];"
                        "return { domContentLoaded: n ? n.domContentLoadedEventEnd : null,"
                        " pageScript: m('zv-skript'), firstScreenFrame: m('zv-prvni-snimek'), mainLayoutFrame: m('zv-hlavni-snimek') };");
    std::cout << "first paint figures (ms since the page's navigation start): " << figures
              << "; main layout present " << shown << " ms after the shell was created\n";
    RecordProperty("figures", figures);
}

json meter_fixture(const std::string& name)
{
    // The records the program's own replay sent (web/tests/fixtures/boj/obnov.sh).
    auto path = std::filesystem::path(__FILE__).parent_path() / "../../../web/tests/fixtures/boj" / name;
    return json::parse(read_file(path));
}

std::string in_window(Shell& shell, const std::string& label, const std::string& body)
{
    return in_page(shell, label, body).value_or("<no answer>");
}

// Consent, the start, a replayed fight's rows in the main window and in the combat overlay, the stop.
TEST_F(Pages, TheMeterShowsAReplayedFightInTheMainWindowAndTheOverlay)
{
    json stojici = meter_fixture("stav-konec.json");
    stojici["bezi"] = false;
    const json boss = meter_fixture("stav-boss.json");
    m_answers = {{"boj_stav", stojici.dump()}, {"boj_spust", "null"}, {"boj_zastav", "null"}, {"boj_buffy", "null"},
                 {"boj_pety", "null"}, {"boj_vybava", "null"}, {"boj_historie", "[]"}, {"zavri_overlay", "null"}};
    start(k_done_user);
    ASSERT_TRUE(wait_for("[data-nastroj=boj]"));
    page("document.querySelector('[data-nastroj=boj]').click(); return true;");
    ASSERT_TRUE(wait_for("[data-rozumim]"));
    EXPECT_FALSE(called("boj_spust"));
    page("const b = document.querySelector('[data-rozumim]'); b.click(); return true;");
    ASSERT_TRUE(wait_for("[data-zapnout-cteni]:not([disabled])"));
    page("document.querySelector('[data-zapnout-cteni]').click(); return true;");
    ASSERT_TRUE(pump_until([&] { return called("boj_spust"); }, 10s));

    m_answers["boj_stav"] = boss.dump();
    m_shell->handle().emitter().emit("boj-stav", boss.dump());
    ASSERT_TRUE(wait_for("tr[data-radek]"));
    EXPECT_EQ(page("return [...document.querySelectorAll('tr[data-radek]')].map((r) => r.dataset.radek);"),
              R"(["Čaroděj","Hrdina","Štítonoš","Kněžka"])");
    EXPECT_EQ(page("return document.querySelector('tr[data-radek=\"Čaroděj\"] [data-sloupec=dps]').textContent;"), "\"28,9k\"");
    EXPECT_EQ(page("return document.querySelector('tr[data-radek=\"Čaroděj\"] [data-sloupec=podil]').textContent;"), "\"20,5 %\"");

    WindowConfig overlay;
    overlay.label = "overlay-boj";
    overlay.url = "overlay?id=boj";
    overlay.title = "ZV overlay boj";
    overlay.decorations = false;
    overlay.transparent = true;
    ASSERT_TRUE(m_shell->handle().create_window(overlay).ok());
    ASSERT_TRUE(pump_until([&] {
        m_shell->handle().emitter().emit("boj-stav", boss.dump());
        return in_window(*m_shell, "overlay-boj", "return document.querySelectorAll('[data-panel-radek]').length;") == "4";
    }, 30s));
    EXPECT_EQ(in_window(*m_shell, "overlay-boj", "return document.querySelector('[data-panel-radek]').dataset.panelRadek;"),
              "\"Čaroděj\"");

    page("document.querySelector('[data-indikator-cteni]').click(); return true;");
    ASSERT_TRUE(wait_for("[data-panel-cteni] button"));
    page("document.querySelector('[data-panel-cteni] button').click(); return true;");
    EXPECT_TRUE(pump_until([&] { return called("boj_zastav"); }, 10s));
    EXPECT_EQ(page("return sessionStorage.getItem('zv-boj-zastaveno');"), "\"1\"");
}

// A figure, not a limit: the meter view's script and layout per boj-stav of the largest record in WebKitGTK.
TEST_F(Pages, MeterUpdateFigureInWebKit)
{
    // A figure, not a test: 200 updates of the largest status take long on a loaded machine. ZV_VYKON=1 runs it.
    if (!std::getenv("ZV_VYKON"))
        GTEST_SKIP() << "a performance figure; set ZV_VYKON=1 to measure it";
    json bezi = meter_fixture("stav-boss.json");
    json& souboj = bezi["souboj"];
    json vzor = souboj["radky"][0];
    json radky = json::array();
    for (int i = 0; i < 24; ++i) {
        json r = vzor;
        r["nazev"] = "Hrac" + std::to_string(i);
        r["ja"] = i == 0;
        for (const char* list : {"skilly_detail", "skilly_leceni", "skilly_pohlceno", "skilly_stity", "skilly_dt"}) {
            json l = json::array();
            for (int k = 0; k < 40; ++k)
                l.push_back({{"id", 11000000 + k}, {"nazev", "Skill " + std::to_string(k)}, {"ikona", nullptr}, {"poskozeni", 10000 + k},
                             {"zasahu", 5 + k}, {"krit_pct", 0.25}, {"podil", 0.025}});
            r[list] = l;
        }
        radky.push_back(r);
    }
    souboj["radky"] = radky;
    m_answers = {{"boj_stav", bezi.dump()}, {"boj_buffy", "null"}, {"boj_pety", "null"}, {"boj_historie", "[]"}};
    start(k_done_user);
    page("localStorage.setItem('zv-boj-souhlas', '1'); return true;");
    ASSERT_TRUE(wait_for("[data-nastroj=boj]"));
    page("document.querySelector('[data-nastroj=boj]').click(); return true;");
    ASSERT_TRUE(wait_for("tr[data-radek=Hrac23]", 30s));
    // The page notes when each status reached it and when the layout after it was done.
    page("window.__zvCasy = []; window.__ZV__.listen('boj-stav', () => { const t0 = performance.now();"
         " queueMicrotask(() => setTimeout(() => { document.body.getBoundingClientRect(); window.__zvCasy.push(performance.now() - t0); }, 0)); });"
         " return true;");
    for (int i = 0; i < 100; ++i) {
        souboj["trvani_s"] = 10.0 + i;
        bezi["souboj"] = souboj;
        m_shell->handle().emitter().emit("boj-stav", bezi.dump());
        pump_until([] { return false; }, 30ms);
    }
    ASSERT_TRUE(pump_until([&] { return page("return window.__zvCasy.length;") == "100"; }, 30s));
    auto figure = page("const c = [...window.__zvCasy].sort((a, b) => a - b); return { median: c[50], p90: c[90] };");
    std::cout << "meter update in WebKitGTK (ms from the event to the laid-out page, 24 players x 5 lists x 40 rows): "
              << figure << "\n";
    RecordProperty("figure", figure);
}

} // namespace
} // namespace zv
