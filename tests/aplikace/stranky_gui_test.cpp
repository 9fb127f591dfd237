// The program's own pages in the real shell, driven as a user drives them and
// checked where only the desktop shows it: the settings file on disk, the
// window manager's view of the title bar buttons, global shortcuts pressed
// through X, the overlay windows' X properties, their saved rectangles and
// clicks passing through them.

#include "podpora/program_v_procesu.hpp"
#include "podpora/vystup_prikazu.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/prctl.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using test::in_page;
using test::page_click;
using test::page_until;
using test::ProgramInProcess;
using test::pump_until;
using test::run_capture;

bool has_display()
{
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

bool has_tool(const std::string& name)
{
    return !run_capture("command -v " + name).empty();
}

// A helper process of the whole run, ended by its id.
class Child {
public:
    void start(std::vector<std::string> args)
    {
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            // Ends with the test, also when the test dies first.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~Child() { stop(); }
    void stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }
    bool running() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

// The user's folders, a private session bus and a window manager for the whole run.
class PagesEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        home = fs::temp_directory_path() / ("zv-stranky-gui-" + std::to_string(::getpid()));
        fs::remove_all(home);
        fs::create_directories(home / ".config");
        fs::create_directories(home / "run");
        fs::permissions(home / "run", fs::perms::owner_all);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        FILE* p = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (p) {
            char line[1024];
            if (std::fgets(line, sizeof line, p))
                bus_address = line;
            if (std::fgets(line, sizeof line, p))
                bus_pid = std::atoi(line);
            ::pclose(p);
            while (!bus_address.empty() && bus_address.back() == '\n')
                bus_address.pop_back();
            if (!bus_address.empty())
                ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_address.c_str(), 1);
        }
        // Minimising and maximising are the window manager's; a bare X server has none.
        if (has_display() && has_tool("openbox") && run_capture("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") == std::string::npos) {
            window_manager.start({"openbox", "--sm-disable"});
            auto end = std::chrono::steady_clock::now() + 10s;
            while (std::chrono::steady_clock::now() < end
                   && run_capture("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") == std::string::npos)
                std::this_thread::sleep_for(50ms);
        }
    }
    void TearDown() override
    {
        window_manager.stop();
        if (bus_pid > 0)
            ::kill(bus_pid, SIGTERM);
        fs::remove_all(home);
    }

    bool has_window_manager() const
    {
        return run_capture("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
    }

    fs::path store_file() const { return home / ".config" / "cz.brindlemoor.app" / "nastaveni.json"; }

    fs::path home;
    std::string bus_address;
    int bus_pid = 0;
    Child window_manager;
};

PagesEnvironment* g_env = static_cast<PagesEnvironment*>(::testing::AddGlobalTestEnvironment(new PagesEnvironment));

std::string read_file(const fs::path& p)
{
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

json read_settings()
{
    auto j = json::parse(read_file(g_env->store_file()), nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("nastaveni"))
        return json::object();
    return j["nastaveni"];
}

// The saved rectangle and switch of overlay `id`; empty when none is saved.
json saved_overlay(const json& settings, const std::string& id)
{
    if (settings.contains("overlaye") && settings["overlaye"].is_object() && settings["overlaye"].contains(id)
        && settings["overlaye"][id].is_object())
        return settings["overlaye"][id];
    return json::object();
}

// Waits until the saved settings satisfy `pred`.
template <typename Pred>
bool settings_until(Pred pred, std::chrono::milliseconds limit = 20s)
{
    return pump_until([&] { return pred(read_settings()); }, limit);
}

std::string window_id(const std::string& title)
{
    std::string out = run_capture("xdotool search --all --pid " + std::to_string(::getpid()) + " --name '^" + title +
                                  "$' 2>/dev/null");
    return out.substr(0, out.find('\n'));
}

bool viewable(const std::string& id)
{
    return run_capture("xwininfo -id " + id).find("IsViewable") != std::string::npos;
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The window's place on the root window, as X has it.
Rect x_rect(const std::string& id)
{
    std::string info = run_capture("xwininfo -id " + id);
    auto field = [&](const std::string& name) {
        auto at = info.find(name);
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + name.size());
    };
    return {field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"), field("Height:")};
}

// Runs `act` and waits for `done`; the action is repeated while the pages may
// still be starting and ignore it (shortcuts registered, the start check answered).
template <typename Act, typename Done>
bool act_until(Act act, Done done, int attempts = 10, std::chrono::milliseconds each = 2s)
{
    for (int i = 0; i < attempts; ++i) {
        act();
        if (pump_until(done, each))
            return true;
    }
    return false;
}

class PagesInTheShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!has_display())
            GTEST_SKIP() << "no display";
        if (!has_tool("xdotool") || !has_tool("xprop"))
            GTEST_SKIP() << "no xdotool or xprop";
        // A user past the introduction, in English, with every overlay off.
        fs::create_directories(g_env->store_file().parent_path());
        std::ofstream(g_env->store_file())
            << R"({"nastaveni":{"jazyk":"en","region":"global-eu","uvodHotovo":true}})";
        m_program = std::make_unique<ProgramInProcess>();
        ASSERT_TRUE(*m_program) << m_program->error();
        ASSERT_TRUE(page_until(shell(), "main", "document.querySelector('[data-menu=\"nastaveni\"]')"));
    }

    void TearDown() override { m_program.reset(); }

    Shell& shell() { return m_program->shell(); }

    void open_settings() { ASSERT_TRUE(page_click(shell(), "main", "[data-menu=\"nastaveni\"]")); }

    // Switches overlay `id` on from a tool page's switch, as the user does.
    bool switch_overlay_on(const std::string& id)
    {
        return toggle_overlay_on(id, [&] {
            // A click the pages ignored still ticked the box; it goes back to the saved state first.
            (void)in_page(shell(), "main",
                          "const s = document.querySelector('[data-overlay-prepinac=\"" + id +
                              "\"] input, [data-overlay-karta=\"" + id +
                              "\"] input[role=switch]'); if (s) { s.checked = false; s.click(); } return !!s;");
        });
    }

    // Repeats `toggle` until the overlay's window exists: the pages ignore it while they are
    // still starting. It is not repeated once the saved settings say the overlay is on, when
    // the window is on its way and another toggle would close it again.
    template <typename Toggle>
    bool toggle_overlay_on(const std::string& id, Toggle toggle)
    {
        auto saved_on = [&] { return saved_overlay(read_settings(), id).value("zapnuto", false); };
        return act_until(
            [&] {
                if (!saved_on())
                    toggle();
            },
            [&] { return m_program->handle().has_window("overlay-" + id); });
    }

    std::unique_ptr<ProgramInProcess> m_program;
};

TEST_F(PagesInTheShell, ALanguageChosenInTheSettingsIsSavedInTheSettingsFile)
{
    open_settings();
    ASSERT_TRUE(page_until(shell(), "main", "document.querySelector('[data-nastaveni-jazyk]')"));
    auto r = in_page(shell(), "main",
                     "const s = document.querySelector('[data-nastaveni-jazyk]'); s.value = 'de';"
                     "s.dispatchEvent(new Event('change', {bubbles: true})); return s.value;");
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_TRUE(settings_until([](const json& s) { return s.value("jazyk", "") == "de"; }))
        << read_file(g_env->store_file());
    // The page follows the saved choice, and what else was saved stays.
    EXPECT_TRUE(page_until(shell(), "main", "document.querySelector('[data-jazyk-stranky=\"de\"]')"));
    EXPECT_EQ(read_settings().value("region", ""), "global-eu");
    EXPECT_EQ(read_settings().value("uvodHotovo", false), true);
}

TEST_F(PagesInTheShell, TheTitleBarButtonsMinimiseMaximiseAndCloseTheWindow)
{
    if (!g_env->has_window_manager())
        GTEST_SKIP() << "no window manager (openbox) to minimise or maximise";
    std::string id;
    ASSERT_TRUE(pump_until([&] { return !(id = window_id("ZV App")).empty() && viewable(id); }));
    auto state = [&] { return run_capture("xprop -id " + id + " _NET_WM_STATE WM_STATE"); };

    ASSERT_TRUE(page_click(shell(), "main", "[data-okno=\"maximalizovat\"]"));
    EXPECT_TRUE(pump_until([&] {
        auto s = state();
        return s.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos
               && s.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
    })) << state();
    // The button turns into "restore" and restores.
    ASSERT_TRUE(page_click(shell(), "main", "[data-okno=\"obnovit\"]"));
    EXPECT_TRUE(pump_until([&] { return state().find("MAXIMIZED") == std::string::npos; })) << state();

    ASSERT_TRUE(page_click(shell(), "main", "[data-okno=\"minimalizovat\"]"));
    EXPECT_TRUE(pump_until([&] { return state().find("window state: Iconic") != std::string::npos; })) << state();
    // Back from the taskbar, then closed: the program's close rule decides (hidden to the tray
    // where a tray host shows it, else the program ends), and `main` itself stays.
    run_capture("xdotool windowmap " + id + " windowactivate " + id + " 2>/dev/null");
    ASSERT_TRUE(pump_until([&] { return state().find("window state: Normal") != std::string::npos; })) << state();
    ASSERT_TRUE(page_click(shell(), "main", "[data-okno=\"zavrit\"]"));
    EXPECT_TRUE(pump_until([&] { return m_program->close_requests() == std::vector<std::string>{"main"}; }));
    if (m_program->handle().tray_host_present()) {
        EXPECT_TRUE(pump_until([&] { return run_capture("xwininfo -id " + id).find("IsUnMapped") != std::string::npos; }));
    }
    EXPECT_TRUE(m_program->handle().has_window("main"));
}

TEST_F(PagesInTheShell, TheDefaultShortcutAltOneTogglesTheTimerOverlay)
{
    if (!has_tool("xdotool"))
        GTEST_SKIP() << "no xdotool";
    ASSERT_TRUE(toggle_overlay_on("timer", [] { run_capture("xdotool key alt+1"); }))
        << "alt+1 opened no timer overlay";
    std::string id;
    EXPECT_TRUE(pump_until([&] { return !(id = window_id("ZV overlay timer")).empty() && viewable(id); }));
    EXPECT_TRUE(settings_until([](const json& s) { return saved_overlay(s, "timer").value("zapnuto", false); }));
    // Pressed again it closes the overlay and saves that.
    run_capture("xdotool key alt+1");
    EXPECT_TRUE(pump_until([&] { return !m_program->handle().has_window("overlay-timer"); }));
    EXPECT_TRUE(settings_until([](const json& s) { return !saved_overlay(s, "timer").value("zapnuto", true); }));
}

class OverlaysInTheShell : public PagesInTheShell {
protected:
    void SetUp() override
    {
        PagesInTheShell::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The timer tool's overlay page holds the timer overlay's switch.
        ASSERT_TRUE(page_click(shell(), "main", "[data-menu=\"domu\"]"));
        ASSERT_TRUE(page_click(shell(), "main", "[data-hra-karta=\"aion2\"]"));
        ASSERT_TRUE(page_click(shell(), "main", "[data-rychly=\"timery\"]"));
        ASSERT_TRUE(page_click(shell(), "main", "[data-zalozka=\"overlaye\"]"));
        ASSERT_TRUE(switch_overlay_on("timer"));
        ASSERT_TRUE(pump_until([&] { return !(m_overlay = window_id("ZV overlay timer")).empty() && viewable(m_overlay); }));
        ASSERT_TRUE(page_until(shell(), "overlay-timer", "document.querySelector('[data-zv-stranka=\"overlay\"]')"));
    }

    std::string m_overlay;
};

TEST_F(OverlaysInTheShell, SwitchedOnItIsAKeepAboveSkipTaskbarWindowThatTakesNoFocus)
{
    std::string props = run_capture("xprop -id " + m_overlay);
    EXPECT_NE(props.find("_NET_WM_STATE_ABOVE"), std::string::npos) << props;
    EXPECT_NE(props.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << props;
    EXPECT_NE(props.find("_NET_WM_USER_TIME(CARDINAL) = 0"), std::string::npos) << "asks for focus\n" << props;
    if (g_env->has_window_manager()) {
        // The window manager kept the focus where it was.
        std::string active = run_capture("xprop -root _NET_ACTIVE_WINDOW");
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%lx", std::stoul(m_overlay));
        EXPECT_EQ(active.find(hex), std::string::npos) << active;
    }
    EXPECT_TRUE(settings_until([](const json& s) { return saved_overlay(s, "timer").value("zapnuto", false); }));
}

TEST_F(OverlaysInTheShell, MovedInEditModeItsRectangleIsSavedWhenEditModeEnds)
{
    ASSERT_TRUE(page_click(shell(), "main", "[data-rezim-uprav]"));
    ASSERT_TRUE(page_until(shell(), "overlay-timer", "document.querySelector('[data-uprava=\"true\"]')"));
    run_capture("xdotool windowmove " + m_overlay + " 410 320");
    ASSERT_TRUE(pump_until([&] {
        auto r = x_rect(m_overlay);
        return r.x == 410 && r.y == 320;
    })) << run_capture("xwininfo -id " + m_overlay);
    Rect moved = x_rect(m_overlay);
    // Edit mode ends from the overlay's own bar.
    ASSERT_TRUE(page_until(shell(), "overlay-timer",
                           "[...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Done')"));
    ASSERT_TRUE(in_page(shell(), "overlay-timer",
                        "[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Done').click();"
                        "return true;"));
    EXPECT_TRUE(settings_until([&](const json& s) {
        const json t = saved_overlay(s, "timer");
        return t.value("x", -1) == 410 && t.value("y", -1) == 320 && t.value("sirka", -1) == moved.w
               && t.value("vyska", -1) == moved.h;
    })) << read_file(g_env->store_file());
    EXPECT_TRUE(page_until(shell(), "overlay-timer", "!document.querySelector('[data-uprava=\"true\"]')"));
}

// A window of the test under the overlay that counts the clicks it gets.
struct ClickTarget {
    GtkWidget* window = nullptr;
    int clicks = 0;

    ClickTarget()
    {
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(window), "zv click target");
        gtk_window_set_default_size(GTK_WINDOW(window), 700, 500);
        gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK);
        g_signal_connect(window, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) {
                             ++static_cast<ClickTarget*>(self)->clicks;
                             return TRUE;
                         }),
                         this);
        gtk_widget_show_all(window);
    }
    ~ClickTarget() { gtk_widget_destroy(window); }
};

TEST_F(OverlaysInTheShell, OutsideEditModeAClickOverItReachesTheWindowUnderneath)
{
    ClickTarget target;
    std::string target_id;
    ASSERT_TRUE(pump_until([&] { return !(target_id = window_id("zv click target")).empty() && viewable(target_id); }));
    Rect t = x_rect(target_id);
    // The overlay over the middle of the target; the overlay stays above it.
    run_capture("xdotool windowmove " + m_overlay + " " + std::to_string(t.x + 100) + " " + std::to_string(t.y + 100));
    ASSERT_TRUE(pump_until([&] {
        auto r = x_rect(m_overlay);
        return r.x == t.x + 100 && r.y == t.y + 100;
    }));
    Rect o = x_rect(m_overlay);
    ASSERT_LT(o.x + o.w / 2, t.x + t.w);
    ASSERT_LT(o.y + o.h / 2, t.y + t.h);
    const std::string centre = std::to_string(o.x + o.w / 2) + " " + std::to_string(o.y + o.h / 2);
    run_capture("xdotool mousemove " + centre + " click 1");
    EXPECT_TRUE(pump_until([&] { return target.clicks > 0; }, 10s)) << "the click stayed in the overlay";

    // In edit mode the overlay takes the click itself.
    ASSERT_TRUE(page_click(shell(), "main", "[data-rezim-uprav]"));
    ASSERT_TRUE(page_until(shell(), "overlay-timer", "document.querySelector('[data-uprava=\"true\"]')"));
    ASSERT_TRUE(in_page(shell(), "overlay-timer",
                        "window.__klik = 0; addEventListener('mousedown', () => window.__klik++, true); return true;"));
    int before = target.clicks;
    // The shell lifts the pass-through on the page's word; wait until a click lands in the page.
    EXPECT_TRUE(act_until([&] { run_capture("xdotool mousemove " + centre + " click 1"); },
                          [&] {
                              auto r = in_page(shell(), "overlay-timer", "return window.__klik;");
                              return r && r.value() != "0";
                          },
                          5, 1s));
    EXPECT_EQ(target.clicks, before);
}

// A line of the game's log at the current local time, as the game writes it.
std::string log_line(const std::string& message)
{
    static unsigned tick = 1000;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y/%m/%d %H:%M:%S", &local);
    return std::string(when) + " " + std::to_string(tick++) + " 3ef2336d [INFO Client 1404] " + message + "\r\n";
}

void append(const fs::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << text;
}

class Poe2InTheShell : public PagesInTheShell {
protected:
    void SetUp() override
    {
        PagesInTheShell::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_log = g_env->home / "game" / "logs" / "Client.txt";
        fs::create_directories(m_log.parent_path());
        std::ofstream(m_log, std::ios::binary) << log_line("[SCENE] Set Source [Clearfell]");
        ASSERT_TRUE(page_click(shell(), "main", "[data-menu=\"domu\"]"));
        ASSERT_TRUE(page_click(shell(), "main", "[data-hra-karta=\"poe2\"]"));
        ASSERT_TRUE(page_click(shell(), "main", "[data-rychly]"));
        tool("poe2-nastaveni");
        // The path typed into the settings and followed.
        ASSERT_TRUE(page_until(shell(), "main", "document.querySelector('[data-rucni-cesta]')"));
        auto typed = in_page(shell(), "main",
                             "const i = document.querySelector('[data-rucni-cesta]'); i.value = "
                                 + json(m_log.string()).dump()
                                 + "; i.dispatchEvent(new Event('input', {bubbles: true}));"
                                   "i.form.requestSubmit(); return true;");
        ASSERT_TRUE(typed) << typed.error().display();
        ASSERT_TRUE(page_until(shell(), "main", "document.querySelector('[data-bezi]')"));
    }

    void tool(const std::string& id)
    {
        ASSERT_TRUE(page_click(shell(), "main", "[data-zalozka=\"" + id + "\"]"));
        ASSERT_TRUE(page_until(shell(), "main", "document.querySelector('[data-pohled=\"" + id + "\"]')"));
    }

    std::string text_of(const std::string& label, const std::string& selector)
    {
        auto r = in_page(shell(), label,
                         "const e = document.querySelector(" + json(selector).dump() + "); return e ? e.textContent : '';");
        return r ? json::parse(r.value()).get<std::string>() : "";
    }

    // The game logs a level-up and, for the own character only, its missing voice line.
    void level_up(const std::string& name, int level)
    {
        std::string lines = log_line(": " + name + " (Monk) is now level " + std::to_string(level));
        lines += log_line("No NPC found for CharacterAudioEvents response: MonkPlayer_LevelUpResponse_"
                          + std::to_string(level));
        append(m_log, lines);
    }

    fs::path m_log;
};

TEST_F(Poe2InTheShell, ALevelUpAndATradeWhisperInTheFollowedLogReachTheirOverlays)
{
    // The level-up makes the own character; its overlay switch appears with it.
    tool("poe2-postava");
    level_up("Kaelis", 12);
    ASSERT_TRUE(page_until(shell(), "main", "document.querySelector('[data-jmeno]')?.textContent === 'Kaelis'"))
        << text_of("main", "[data-pohled=\"poe2-postava\"]") << "\n" << read_file(m_log);
    ASSERT_TRUE(switch_overlay_on("poe2-krok"));
    const std::string krok = "document.querySelector('[data-panel=\"poe2-krok\"]')?.textContent ?? ''";
    EXPECT_TRUE(page_until(shell(), "overlay-poe2-krok", "(" + krok + ").includes('Kaelis') && (" + krok + ").includes('lvl 12')"))
        << text_of("overlay-poe2-krok", "[data-panel]");
    // A later level-up moves the open overlay on.
    level_up("Kaelis", 13);
    EXPECT_TRUE(page_until(shell(), "overlay-poe2-krok", "(" + krok + ").includes('lvl 13')"))
        << text_of("overlay-poe2-krok", "[data-panel]");

    tool("poe2-obchod");
    ASSERT_TRUE(switch_overlay_on("poe2-obchod"));
    ASSERT_TRUE(page_until(shell(), "overlay-poe2-obchod", "document.querySelector('[data-panel=\"poe2-obchod\"]')"));
    // Outside text stays text: the item's markup is shown, not made.
    append(m_log, log_line("@From <GLD> Buyer: Hi, I would like to buy your <b>Rune</b> Dagger listed for 5 exalted in "
                           "Standard (stash tab \"~price\"; position: left 3, top 7)"));
    EXPECT_TRUE(page_until(shell(), "overlay-poe2-obchod", "document.querySelector('[data-karta]')"));
    std::string card = text_of("overlay-poe2-obchod", "[data-karta]");
    EXPECT_NE(card.find("Buyer"), std::string::npos) << card;
    EXPECT_NE(card.find("<b>Rune</b> Dagger"), std::string::npos) << card;
    EXPECT_TRUE(page_until(shell(), "overlay-poe2-obchod", "document.querySelectorAll('[data-karta] b').length === 1"));
    EXPECT_TRUE(page_until(shell(), "main", "document.querySelector('[data-karta]')"));
}

TEST_F(Poe2InTheShell, AnItemCopiedToTheDesktopClipboardIsReadByTheItemCheck)
{
    if (!has_tool("xclip"))
        GTEST_SKIP() << "no xclip";
    tool("poe2-predmet");
    // On, whatever an earlier run left saved.
    ASSERT_TRUE(page_until(shell(), "main",
                           "(() => { const c = document.querySelector('[data-kontrola]');"
                           " if (c && !c.checked) c.click(); return c && c.checked; })()"));
    // The game's copy of a currency stack; its worth needs no build guide.
    const std::string item = "Item Class: Stackable Currency\nRarity: Currency\nExalted Orb\n--------\n"
                             "Stack Size: 7/20\n--------\nAugments a Rare item with a new random modifier\n";
    const fs::path copied = g_env->home / "predmet.txt";
    std::ofstream(copied, std::ios::binary) << item;
    // xclip owns the selection while it runs in the foreground; the test ends it.
    Child owner;
    owner.start({"xclip", "-quiet", "-selection", "clipboard", "-i", copied.string()});
    ASSERT_TRUE(owner.running());
    EXPECT_TRUE(page_until(shell(), "main", "document.querySelector('[data-hodnota]')"))
        << text_of("main", "[data-pohled=\"poe2-predmet\"]");
    std::string shown = text_of("main", "[data-hodnota]");
    EXPECT_NE(shown.find("Stackable Currency · Exalted Orb"), std::string::npos) << shown;
}

} // namespace
} // namespace zv
