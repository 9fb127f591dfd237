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
#include <sys/wait.h>
#include <unistd.h>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libgtk-3\nleak:libgdk-3\nleak:libglib-2.0\nleak:libgobject-2.0\nleak:libgio-2.0\n"
           "leak:libfontconfig\nleak:libwebkit2gtk-4.1\nleak:libjavascriptcoregtk-4.1\nleak:libsoup-3.0\n"
           "leak:libpango\nleak:libcairo\nleak:libharfbuzz\nleak:libepoxy\nleak:libatk\nleak:libdbus\n"
           "leak:libgdk_pixbuf\nleak:libX11\n";
}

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
            if (call.name == "boj_stav")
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
        hooks.close_requested = [](AppHandle& app, std::string_view label) { return hide_main_on_close(app, label); };
        ShellOptions options;
        options.args = {"zv-app"};
        m_started = std::chrono::steady_clock::now();
        auto shell = create_shell(m_context, std::move(hooks), std::move(options));
        ASSERT_TRUE(shell.ok()) << shell.error().display();
        m_shell = std::move(shell.value());
    }

    bool wait_for(std::string_view selector, std::chrono::milliseconds limit = 30s)
    {
        std::string body = "return !!window.__ZV__ && document.querySelector(" + json(std::string(selector)).dump()
                           + ") !== null;";
        return pump_until([&] { return in_page(*m_shell, "main", body).value_or("") == "true"; }, limit);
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
    pump_until([] { return false; }, 500ms);
    ASSERT_NE(run_capture("xdotool key alt+1 && echo sent"), "");
    ASSERT_TRUE(pump_until([&] { return called("otevri_overlay"); }, 10s));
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

    // Closing main only hides it: the program lives on in the tray.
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

} // namespace
} // namespace zv
