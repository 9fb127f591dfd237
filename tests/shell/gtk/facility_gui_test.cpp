// The page facilities in the real shell, called from a test page the way
// the pages call them: the store between two windows and on disk, events
// from an overlay to `main`, a global shortcut pressed with xdotool, a
// notification received by a fake notification service on a private session
// bus, the clipboard, the opener's refusals and the window's geometry.

#include "kontext/kontext.hpp"
#include "podpora/fake_notification_service.hpp"
#include "podpora/gtk_smycka.hpp"
#include "podpora/vystup_prikazu.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/shell.hpp"

#include <brotli/encode.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool...) would break its headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace zv {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::in_page;
using test::pump_until;
using test::run_capture;

// The test page: nothing but a marker; the calls come from the test's scripts.
constexpr std::string_view k_page =
    "<!doctype html><html><head><meta charset=utf-8><title>facility test</title></head>"
    "<body data-zv-test=facility></body></html>";

// The smallest set of web assets a shell can start from: one Brotli-compressed page, served as
// /index.html.
struct TestAssets {
    std::vector<unsigned char> blob;
    std::vector<AssetEntry> files;

    TestAssets()
    {
        // The size is used in both directions: it goes in as the room in the buffer, the upper
        // bound for this input, and comes back as the length really written. The blob is then cut
        // to that length, and the file entry takes the same number.
        std::size_t size = BrotliEncoderMaxCompressedSize(k_page.size());
        blob.resize(size);
        BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, k_page.size(),
                              reinterpret_cast<const uint8_t*>(k_page.data()), &size, blob.data());
        blob.resize(size);
        files.push_back(AssetEntry{"/index.html", 0, size});
    }

    EmbeddedAssets assets() const { return EmbeddedAssets{blob, files, {}, {}}; }
};

// A file that can't be opened gives an empty text, which json::parse then rejects with an
// exception, so a missing store file fails the test that reads it.
std::string read_file(const std::filesystem::path& p)
{
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The session bus, the notification service and the user's folders of the whole program run.
class FacilityEnvironment : public ::testing::Environment {
public:
    // Runs once before the first test, so the variables are in place before any shell is created
    // and the program's files go under the temporary home instead of the real user's folders.
    void SetUp() override
    {
        // The process id keeps simultaneous runs apart; a folder left by an earlier process with
        // the same id is removed first.
        home = std::filesystem::temp_directory_path() / ("zv-facility-gui-" + std::to_string(::getpid()));
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home / ".config");
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        // With --fork the command returns while the bus keeps running. Its output is read as two
        // lines, the address and then the process id. If dbus-daemon is not installed, the shell
        // prints nothing here, the address stays empty, and the notification test skips itself.
        FILE* p = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (!p)
            return;
        char line[1024];
        if (std::fgets(line, sizeof line, p))
            bus_address = line;
        if (std::fgets(line, sizeof line, p))
            bus_pid = std::atoi(line);
        ::pclose(p);
        // fgets keeps the line end, which must not become part of the address.
        while (!bus_address.empty() && bus_address.back() == '\n')
            bus_address.pop_back();
        if (!bus_address.empty())
            ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_address.c_str(), 1);
    }
    void TearDown() override
    {
        // The check matters: kill with 0 would signal the test's own process group.
        if (bus_pid > 0)
            ::kill(bus_pid, SIGTERM);
        std::filesystem::remove_all(home);
    }

    std::filesystem::path home;
    std::string bus_address;
    int bus_pid = 0;
};

// Registered while globals are initialised, before the tests run. GoogleTest owns the object and
// deletes it; this pointer only lets tests reach the home folder and the bus address.
FacilityEnvironment* g_env = static_cast<FacilityEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new FacilityEnvironment));

// Each test gets its own shell, context and assets, but the home folder and the bus in g_env are
// shared by the whole run, so a file one test writes is still there for the next.
class Facilities : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d)
            GTEST_SKIP() << "no display";
        m_context = build_app_context(m_assets.assets());
        ShellOptions options;
        options.args = {"zv-app"};
        auto shell = create_shell(m_context, ShellHooks{}, std::move(options));
        ASSERT_TRUE(shell.ok()) << shell.error().display();
        m_shell = std::move(shell.value());
        // The test bodies run scripts at once, so the main page has to be ready before SetUp ends.
        ASSERT_TRUE(wait_for_page("main"));
    }

    // Opens a second window and waits until its page can take calls. The title, the size of 300 by
    // 200 and the missing frame are what the geometry test later reads back.
    void open_overlay(const std::string& label)
    {
        WindowConfig overlay;
        overlay.label = label;
        overlay.url = "index.html?id=" + label;
        overlay.title = "ZV " + label;
        overlay.width = 300;
        overlay.height = 200;
        overlay.decorations = false;
        ASSERT_TRUE(m_shell->handle().create_window(overlay).ok());
        ASSERT_TRUE(wait_for_page(label));
    }

    // Waits up to 30 seconds for a window's page. The document must be complete, window.__ZV__
    // present and the marker found; the marker shows that it is the test page and not an empty
    // document from before the load.
    bool wait_for_page(std::string_view label)
    {
        auto end = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < end) {
            auto r = in_page(*m_shell, label,
                             "return document.readyState === 'complete' && !!window.__ZV__ && "
                             "!!document.querySelector('[data-zv-test=facility]');");
            if (r && r.value() == "true")
                return true;
            // The condition is never met, so this simply runs the event loop for 50 ms. A plain
            // sleep would hold up the loop the page needs in order to load.
            pump_until([] { return false; }, 50ms);
        }
        return false;
    }

    // The call's answer as JSON, or {"refused": <text>}.
    json invoke(std::string_view label, const std::string& name, const json& args = json::object())
    {
        // The name and the arguments go into the script as JSON, which is valid JavaScript and
        // takes care of quoting. A rejected promise is caught and turned into data, so a refusal
        // comes back as an ordinary result.
        auto r = in_page(*m_shell, label,
                         "try { return { value: await window.__ZV__.invoke(" + json(name).dump() + ", "
                             + args.dump() + ") }; } catch (e) { return { refused: String(e) }; }");
        // A page that doesn't answer takes the same shape as a refusal, which is why tests that
        // expect a refusal mostly check its text too.
        if (!r)
            return json{{"refused", "the page did not answer: " + r.error().display()}};
        auto j = json::parse(r.value());
        // A command with no result answers null, and the value key is still there, so such calls
        // are compared with nullptr.
        return j.contains("value") ? j["value"] : j;
    }

    static bool refused(const json& j) { return j.is_object() && j.contains("refused"); }

    // Destroyed from the bottom up: the shell goes first, then the context it was created from,
    // then the assets behind that context.
    TestAssets m_assets;
    AppContext m_context;
    std::unique_ptr<Shell> m_shell;
};

TEST_F(Facilities, AStoreValueWrittenInOneWindowIsReadInAnotherAndLiesInTheFile)
{
    open_overlay("overlay-test");
    json rid = invoke("main", "plugin:store|load", {{"path", "nastaveni.json"}});
    ASSERT_TRUE(rid.is_number()) << rid;
    ASSERT_EQ(invoke("main", "plugin:store|set", {{"rid", rid}, {"key", "nastaveni"}, {"value", {{"jazyk", "de"}}}}),
              nullptr);
    // Saves explicitly, so the file check below doesn't depend on when a change is written by
    // itself.
    ASSERT_EQ(invoke("main", "plugin:store|save", {{"rid", rid}}), nullptr);

    json other = invoke("overlay-test", "plugin:store|load", {{"path", "nastaveni.json"}});
    EXPECT_EQ(other, rid);
    EXPECT_EQ(invoke("overlay-test", "plugin:store|get", {{"rid", other}, {"key", "nastaveni"}}),
              json::parse(R"([{"jazyk":"de"},true])"));

    // Follows from XDG_CONFIG_HOME, which the environment pointed at .config in the temporary
    // home.
    auto file = g_env->home / ".config" / "cz.brindlemoor.app" / "nastaveni.json";
    EXPECT_EQ(json::parse(read_file(file)), json::parse(R"({"nastaveni":{"jazyk":"de"}})"));

    // Two steps up from .config/cz.brindlemoor.app is the home folder itself, so the last check
    // looks there for a file that got out.
    json outside = invoke("main", "plugin:store|load", {{"path", "../../venku.json"}});
    ASSERT_TRUE(refused(outside));
    EXPECT_NE(outside["refused"].get<std::string>().find("plain file name"), std::string::npos) << outside;
    EXPECT_FALSE(std::filesystem::exists(g_env->home / "venku.json"));
}

TEST_F(Facilities, EventsFromAnOverlayReachMainInTheOrderSent)
{
    open_overlay("overlay-test");
    ASSERT_TRUE(in_page(*m_shell, "main",
                        "window.__got = []; window.__ZV__.listen('rozlozeni', (p) => window.__got.push(p));"
                        "return true;")
                    .ok());
    // The overlay listens to the same event it sends, which lets the test prove that emit_to skips
    // the sender. Each call is awaited before the next one, so the numbers 0 to 19 have a definite
    // order.
    ASSERT_TRUE(in_page(*m_shell, "overlay-test",
                        "window.__got = []; window.__ZV__.listen('rozlozeni', (p) => window.__got.push(p));"
                        "for (let i = 0; i < 20; i++) await Promise.all([window.__ZV__.invoke('plugin:event|emit_to',"
                        " { target: 'main', event: 'rozlozeni', payload: { id: 'test', n: i } })]);"
                        "return true;")
                    .ok());
    std::string got;
    // An answered call doesn't mean that the event has already run in the other page, so the list
    // is polled. The result is JSON, hence the quotes around the joined numbers.
    ASSERT_TRUE(pump_until([&] {
        auto r = in_page(*m_shell, "main", "return window.__got.map((p) => p.n).join(',');");
        got = r ? r.value() : "";
        return got == "\"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19\"";
    })) << got;
    // Sent to main only.
    EXPECT_EQ(in_page(*m_shell, "overlay-test", "return window.__got.length;").value(), "0");

    // Sent before any page listens to this event: it must still succeed. Only the 8, sent after
    // main has begun to listen, is expected to arrive.
    ASSERT_TRUE(invoke("overlay-test", "plugin:event|emit", {{"event", "stav"}, {"payload", 7}}).is_null());
    ASSERT_TRUE(in_page(*m_shell, "main", "window.__stav = null; window.__ZV__.listen('stav', (p) => window.__stav = p);"
                                          "return true;")
                    .ok());
    ASSERT_TRUE(invoke("overlay-test", "plugin:event|emit", {{"event", "stav"}, {"payload", 8}}).is_null());
    EXPECT_TRUE(pump_until([&] { return in_page(*m_shell, "main", "return window.__stav;").value_or("") == "8"; }));
}

TEST_F(Facilities, AGlobalShortcutPressedOnTheKeyboardReachesTheWindowThatRegisteredIt)
{
    if (run_capture("command -v xdotool").empty())
        GTEST_SKIP() << "no xdotool";
    ASSERT_TRUE(in_page(*m_shell, "main",
                        "window.__keys = []; window.__ZV__.listen('global-shortcut', (p) => window.__keys.push(p));"
                        "return true;")
                    .ok());
    ASSERT_EQ(invoke("main", "plugin:global-shortcut|register", {{"shortcuts", {"Ctrl+Alt+K"}}}), nullptr);
    // The question is put in another order and case, so the registration is found by the parsed
    // combination and not by its text. For the same reason Alt+Ctrl+K is refused below as a
    // duplicate.
    EXPECT_EQ(invoke("main", "plugin:global-shortcut|is_registered", {{"shortcut", "k+alt+CTRL"}}), true);
    json twice = invoke("main", "plugin:global-shortcut|register", {{"shortcuts", {"Alt+Ctrl+K"}}});
    ASSERT_TRUE(refused(twice));
    EXPECT_NE(twice["refused"].get<std::string>().find("registered already"), std::string::npos);

    pump_until([] { return false; }, 100ms);
    // xdotool prints nothing when it succeeds, so the echo provides the output that shows the key
    // was sent.
    ASSERT_NE(run_capture("xdotool key ctrl+alt+k && echo sent"), "");
    std::string keys;
    ASSERT_TRUE(pump_until([&] {
        keys = in_page(*m_shell, "main", "return JSON.stringify(window.__keys);").value_or("");
        return keys.find("Pressed") != std::string::npos && keys.find("Released") != std::string::npos;
    })) << keys;
    // The page returns a string that is already JSON and in_page encodes it once more, so the
    // inner quotes carry backslashes. The event names the shortcut as it was registered.
    EXPECT_NE(keys.find(R"(\"shortcut\":\"Ctrl+Alt+K\")"), std::string::npos) << keys;

    ASSERT_EQ(invoke("main", "plugin:global-shortcut|unregister", {{"shortcuts", {"Ctrl+Alt+K"}}}), nullptr);
    EXPECT_EQ(invoke("main", "plugin:global-shortcut|is_registered", {{"shortcut", "Ctrl+Alt+K"}}), false);
    EXPECT_TRUE(refused(invoke("main", "plugin:global-shortcut|register", {{"shortcuts", {"Alt+"}}})));
}

TEST_F(Facilities, AShortcutThatAnotherProgramHoldsIsRefusedWithAText)
{
    // Another client of the same display takes the combination first.
    Display* other = XOpenDisplay(nullptr);
    // This is a separate connection, so to the X server the grab below belongs to a different
    // client than the shell.
    ASSERT_NE(other, nullptr);
    KeyCode code = XKeysymToKeycode(other, XK_j);
    XGrabKey(other, code, ControlMask | Mod1Mask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
    // Xlib holds requests back in a buffer; without this the shell's registration could reach the
    // server before the grab and succeed.
    XSync(other, False);
    json taken = invoke("main", "plugin:global-shortcut|register", {{"shortcuts", {"Ctrl+Alt+J"}}});
    // Closing the connection frees the grab, which the last check relies on. It comes before the
    // assertions, so an early return can't leave the key taken.
    XCloseDisplay(other);
    ASSERT_TRUE(refused(taken)) << taken;
    EXPECT_EQ(taken["refused"], "the shortcut Ctrl+Alt+J is taken by another program");
    // A refused registration must leave no trace, or the second attempt would be turned down as a
    // duplicate.
    EXPECT_EQ(invoke("main", "plugin:global-shortcut|is_registered", {{"shortcut", "Ctrl+Alt+J"}}), false);
    // Once free, it can be had.
    EXPECT_EQ(invoke("main", "plugin:global-shortcut|register", {{"shortcuts", {"Ctrl+Alt+J"}}}), nullptr);
}

TEST_F(Facilities, ANotificationReachesTheDesktopServiceAndItsAbsenceIsAnError)
{
    if (g_env->bus_address.empty())
        GTEST_SKIP() << "no dbus-daemon for a private session bus";
    test::FakeNotificationService service;
    // Started on the private bus, the same address the environment put into
    // DBUS_SESSION_BUS_ADDRESS for the shell.
    ASSERT_TRUE(service.start(g_env->bus_address));
    EXPECT_EQ(invoke("main", "plugin:notification|is_permission_granted"), true);
    EXPECT_EQ(invoke("main", "plugin:notification|request_permission"), "granted");
    ASSERT_EQ(invoke("main", "plugin:notification|notify",
                     {{"options", {{"title", "ZV App"}, {"body", "Rift <b>za</b> 5 min & víc"}}}}),
              nullptr);
    ASSERT_TRUE(pump_until([&] { return !service.received.empty(); }, 5s));
    EXPECT_EQ(service.received[0].app, "ZV App");
    EXPECT_EQ(service.received[0].summary, "ZV App");
    // The service reads markup: the page's text stays text.
    EXPECT_EQ(service.received[0].body, "Rift &lt;b&gt;za&lt;/b&gt; 5 min &amp; víc");

    // From here on nobody on the bus takes notifications. The permission answer follows that: true
    // while the service ran, false now.
    service.stop();
    json none = invoke("main", "plugin:notification|notify", {{"options", {{"title", "x"}}}});
    ASSERT_TRUE(refused(none));
    EXPECT_NE(none["refused"].get<std::string>().find("no desktop notification service"), std::string::npos) << none;
    EXPECT_EQ(invoke("main", "plugin:notification|is_permission_granted"), false);
    json channels = invoke("main", "plugin:notification|list_channels");
    EXPECT_EQ(channels["refused"], "The command plugin:notification|list_channels is not supported on this system");
}

TEST_F(Facilities, TheClipboardGivesBackTheTextWritten)
{
    // Accented letters and a line break are included because both have to survive the way through
    // JSON and the system clipboard.
    ASSERT_EQ(invoke("main", "plugin:clipboard-manager|write_text", {{"text", "@Hráč ahoj\n/invite x"}}), nullptr);
    EXPECT_EQ(invoke("main", "plugin:clipboard-manager|read_text"), "@Hráč ahoj\n/invite x");
    EXPECT_TRUE(refused(invoke("main", "plugin:clipboard-manager|write_text", {{"text", 5}})));
}

TEST_F(Facilities, TheOpenerRefusesFilesProgramsAndUnknownSchemes)
{
    // A local file, a script, a bare path without a scheme and a network share. The ASSERT in the
    // loop guards the next line, which reads a text that only a refusal has.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "smb://host/share"}) {
        json r = invoke("main", "plugin:opener|open_url", {{"url", url}});
        ASSERT_TRUE(refused(r)) << url;
        EXPECT_NE(r["refused"].get<std::string>().find("the opener refuses"), std::string::npos) << r;
    }
    // The address itself is an ordinary web one, so the refusal comes from naming a program to
    // open it with.
    json with = invoke("main", "plugin:opener|open_url", {{"url", "https://example.org"}, {"with", "xterm"}});
    ASSERT_TRUE(refused(with));
    EXPECT_EQ(with["refused"], "the opener opens addresses only with the desktop's own handler");
    // Revealing needs an absolute path that exists: the first path is relative, the second
    // absolute but absent.
    EXPECT_TRUE(refused(invoke("main", "plugin:opener|reveal_item_in_dir", {{"path", "relative/file.json"}})));
    EXPECT_TRUE(refused(invoke("main", "plugin:opener|reveal_item_in_dir", {{"path", "/nic/takoveho.json"}})));
}

TEST_F(Facilities, TheWindowAnswersItsGeometryAndMonitors)
{
    open_overlay("overlay-test");
    // At scale 1 logical and physical pixels are the same number, so the 300 by 200 and the
    // position 40, 50 come back unchanged. On a scaled display these expectations wouldn't hold.
    EXPECT_EQ(invoke("overlay-test", "plugin:window|scale_factor"), 1);
    EXPECT_EQ(invoke("overlay-test", "plugin:window|title"), "ZV overlay-test");
    EXPECT_EQ(invoke("overlay-test", "plugin:window|is_visible"), true);
    EXPECT_EQ(invoke("overlay-test", "plugin:window|inner_size"), json::parse(R"({"width":300,"height":200})"));
    ASSERT_EQ(invoke("overlay-test", "plugin:window|set_position", {{"value", {{"Logical", {{"x", 40}, {"y", 50}}}}}}),
              nullptr);
    // Moving a window takes effect asynchronously under X11, so the position is asked for again
    // until it matches, for at most 5 seconds.
    EXPECT_TRUE(pump_until([&] {
        return invoke("overlay-test", "plugin:window|outer_position") == json::parse(R"({"x":40,"y":50})");
    }, 5s)) << invoke("overlay-test", "plugin:window|outer_position");
    json monitors = invoke("main", "plugin:window|available_monitors");
    ASSERT_TRUE(monitors.is_array() && !monitors.empty()) << monitors;
    EXPECT_TRUE(monitors[0]["size"]["width"].get<int>() > 0);
    // Compares only the size, and expects the primary monitor's to equal that of the first one
    // listed.
    EXPECT_EQ(invoke("main", "plugin:window|primary_monitor")["size"], monitors[0]["size"]);
    EXPECT_EQ(invoke("main", "plugin:window|get_all_windows"), json::parse(R"(["main","overlay-test"])"));
    // Another window's label may be named.
    EXPECT_EQ(invoke("main", "plugin:window|inner_size", {{"label", "overlay-test"}}),
              json::parse(R"({"width":300,"height":200})"));
    // The label sends the command to the overlay although main makes the call; without one, a call
    // concerns the window it came from.
    ASSERT_EQ(invoke("main", "plugin:window|hide", {{"label", "overlay-test"}}), nullptr);
    EXPECT_EQ(invoke("main", "plugin:window|is_visible", {{"label", "overlay-test"}}), false);
    EXPECT_EQ(invoke("main", "plugin:window|activity_name")["refused"],
              "The command plugin:window|activity_name is not supported on this system");
}

} // namespace
} // namespace zv
