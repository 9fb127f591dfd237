// The tray icon, the overlay windows and the close rule of `main` in the real
// shell, watched from outside: X properties of the windows and the tray's
// menu on a private session bus.

#include "aplikace/lista.hpp"
#include "kontext/kontext.hpp"
#include "podpora/gtk_smycka.hpp"
#include "podpora/prostredi_oken.hpp"
#include "podpora/vystup_prikazu.hpp"
#include "prikazy/dispatch.hpp"
#include "shell/asynchronni_beh.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/shell.hpp"
#include "stav/state_registry.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool...) would break its headers.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <dlfcn.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <unistd.h>

namespace zv {
namespace {

using namespace std::chrono_literals;
using test::in_page;
using test::pump_until;
using test::run_capture;

bool has_display()
{
    const char* d = std::getenv("DISPLAY");
    // A DISPLAY that is set but empty counts as no display, so the tests are skipped instead of
    // failing when the shell is created.
    return d && *d;
}

// Asks the page again and again until its document is complete and the `__ZV__` object exists. An
// error from in_page counts as "not yet", because a page that is still loading may be unable to
// answer.
bool wait_for_bridge(Shell& shell, std::string_view label)
{
    auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end) {
        auto r = in_page(shell, label, "return document.readyState === 'complete' && !!window.__ZV__;");
        if (r && r.value() == "true")
            return true;
        // The condition is never true, so this simply runs the loop for 50 ms and lets the page
        // get on with loading between two questions.
        pump_until([] { return false; }, 50ms);
    }
    return false;
}

// The first window whose whole title matches, or an empty string when there is none. The `^` and
// `$` keep "ZV App" from matching a longer title, and `--all` demands both the process id and the
// name.
std::string window_id(const std::string& title)
{
    // Other test programs may share the display: only this process's windows count.
    std::string out = run_capture("xdotool search --all --pid " + std::to_string(::getpid()) + " --name '^" + title +
                                  "$' 2>/dev/null");
    // With the output "123\n456\n" this gives "123". Without a newline find answers npos and the
    // whole output, possibly empty, is returned.
    return out.substr(0, out.find('\n'));
}

const std::string& bus_address()
{
    return test::window_test_environment().bus_address();
}

// gtest builds a new fixture for each test, so every test starts its own shell with its own state,
// and nothing a test does to the tray or the windows carries over.
class WindowsAndTray : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!has_display())
            GTEST_SKIP() << "no display";
        m_context = build_app_context(embedded_web_assets());
        ShellHooks hooks;
        hooks.command = [this](AppHandle& app, CommandCall call) {
            // The environment is put together for each command but refers to the fixture's
            // registry and async runtime, so state lasts from one command to the next within a
            // test.
            DispatchEnvironment env{m_states, app, [this](std::function<void()> t) { m_async.spawn(std::move(t)); }};
            return dispatch_command(env, std::move(call));
        };
        hooks.setup = [](AppHandle& app) { return create_program_tray(app); };
        hooks.close_requested = [](AppHandle& app, std::string_view label) { return close_main_rule(app, label); };
        ShellOptions options;
        options.args = {"zv-app"};
        auto shell = create_shell(m_context, std::move(hooks), std::move(options));
        ASSERT_TRUE(shell.ok()) << shell.error().display();
        m_shell = std::move(shell.value());
        // Tests may begin only once the tray icon exists and the page of `main` can take calls,
        // since they use both straight away.
        ASSERT_TRUE(pump_until([this] { return m_shell->handle().has_tray_icon("zv-lista"); }));
        ASSERT_TRUE(wait_for_bridge(*m_shell, "main"));
    }

    // Runs a command the way the page would and gives its result as JSON text, so a command
    // without a value answers "null". A rejected promise becomes a "refused: ..." string, and a
    // failure of the script itself "failed: ...". Both differ from "null" and show the reason in
    // the test's message. `args` is pasted in as JavaScript source.
    std::string invoke(const std::string& name, const std::string& args)
    {
        auto r = in_page(*m_shell, "main",
                         "try { return await window.__ZV__.invoke('" + name + "', " + args +
                             "); } catch (e) { return 'refused: ' + e; }");
        return r ? r.value() : "failed: " + r.error().display();
    }

    // Members are destroyed in reverse order, so the shell declared last goes first. Its command
    // hook uses m_states and m_async through `this`, which is why both must be declared before it.
    StateRegistry m_states;
    AsyncRuntime m_async;
    AppContext m_context;
    std::unique_ptr<Shell> m_shell;
};

// A tray host's watcher on the bus, served by the test's main loop: it takes
// item registrations and says whether a host is registered.
class FakeTrayWatcher {
public:
    FakeTrayWatcher(const std::string& address, bool host) : m_host(host)
    {
        // A connection of its own, not the process's shared one, so the watcher has its own unique
        // name on the bus. The message bus flag makes GDBus say Hello, without which no name could
        // be owned.
        m_bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (!m_bus)
            return;
        // GDBus checks incoming calls against this description, so the callbacks below see only
        // the one method and the one property declared here.
        m_node = g_dbus_node_info_new_for_xml(R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>)xml",
                                              nullptr);
        static const GDBusInterfaceVTable vtable{on_call, on_property, nullptr, {}};
        // The object is registered before the name is requested, so whoever sees the name appear
        // finds the object already there. `this` comes back to the callbacks as `data`.
        m_object = g_dbus_connection_register_object(m_bus, "/StatusNotifierWatcher", m_node->interfaces[0],
                                                     &vtable, this, nullptr, nullptr);
        m_name = g_bus_own_name_on_connection(m_bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
                                              nullptr, nullptr, nullptr, nullptr);
    }
    ~FakeTrayWatcher()
    {
        // An id of 0 means the step was never reached, so a watcher whose connection failed is
        // torn down without touching the bus. The name and the object go while the connection is
        // still open.
        if (m_name)
            g_bus_unown_name(m_name);
        if (m_object)
            g_dbus_connection_unregister_object(m_bus, m_object);
        if (m_node)
            g_dbus_node_info_unref(m_node);
        if (m_bus) {
            // Closing takes the connection off the bus at once, while dropping the reference alone
            // would leave it open if something else still held one.
            g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
            g_object_unref(m_bus);
        }
    }
    // When this is false neither the object nor the name exists, and set_host must not be called.
    bool ok() const { return m_bus != nullptr; }
    const std::vector<std::string>& items() const { return m_items; }

    void set_host(bool host)
    {
        // The value changes before the signal goes out, so a listener that reads the property in
        // answer to the signal gets the new one.
        m_host = host;
        g_dbus_connection_emit_signal(m_bus, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                      host ? "StatusNotifierHostRegistered" : "StatusNotifierHostUnregistered",
                                      nullptr, nullptr);
    }

private:
    static void on_call(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* params,
                        GDBusMethodInvocation* invocation, gpointer data)
    {
        const char* service = nullptr;
        // `&s` only borrows the string from `params`; emplace_back makes the copy that outlives
        // the call.
        g_variant_get(params, "(&s)", &service);
        static_cast<FakeTrayWatcher*>(data)->m_items.emplace_back(service);
        // An empty reply. Without any answer the caller would wait until its call times out.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
    static GVariant* on_property(GDBusConnection*, const char*, const char*, const char*, const char*, GError**,
                                 gpointer data)
    {
        return g_variant_new_boolean(static_cast<FakeTrayWatcher*>(data)->m_host);
    }

    bool m_host;
    GDBusConnection* m_bus = nullptr;
    GDBusNodeInfo* m_node = nullptr;
    guint m_object = 0;
    guint m_name = 0;
    std::vector<std::string> m_items;
};

// Closes `main` at the loop's first turn and runs the loop: its exit code, or
// -1 when the loop is still running after 20 s.
int close_main_and_run(Shell& shell)
{
    // An idle source fires only while a loop turns, so the close request is made inside run() and
    // the resulting exit code comes back from there.
    g_idle_add(
        [](gpointer s) {
            (void)static_cast<Shell*>(s)->handle().close_window("main");
            return G_SOURCE_REMOVE;
        },
        &shell);
    // Turns a program that fails to end into a failed comparison, as -1 is never the expected
    // code, instead of a test that hangs.
    guint guard = g_timeout_add_seconds(
        20,
        [](gpointer s) {
            static_cast<Shell*>(s)->handle().exit(-1);
            return G_SOURCE_REMOVE;
        },
        &shell);
    int code = shell.run();
    g_source_remove(guard);
    return code;
}

TEST_F(WindowsAndTray, WithATrayHostClosingMainOnlyHidesItAndWithoutOneEndsTheProgram)
{
    if (bus_address().empty())
        GTEST_SKIP() << "no dbus-daemon for a private session bus";
    std::string id;
    // The id is taken while `main` is shown and kept for later: a hidden window is not found by
    // its title, but xwininfo can still look it up by id.
    ASSERT_TRUE(pump_until([&] { return !(id = window_id("ZV App")).empty(); }));
    // The host starts after the program, as a panel may.
    FakeTrayWatcher watcher(bus_address(), true);
    ASSERT_TRUE(watcher.ok());
    ASSERT_TRUE(pump_until([&] { return m_shell->handle().tray_host_present(); }));
    // Comparing the whole list also catches a second registration of the same item.
    EXPECT_EQ(watcher.items(), std::vector<std::string>{tray_bus_name(*m_shell, "zv-lista")});

    ASSERT_TRUE(m_shell->handle().close_window("main"));
    // There is no event to wait for when something should not happen, so the loop gets 300 ms in
    // which a wrong close would take effect.
    pump_until([] { return false; }, 300ms);
    EXPECT_TRUE(m_shell->handle().has_window("main"));
    // has_window alone does not tell a hidden window from a visible one; the X server's map state
    // does.
    EXPECT_NE(run_capture("xwininfo -id " + id).find("IsUnMapped"), std::string::npos);

    // The host goes, its watcher stays: nothing would show the icon to bring the window back.
    ASSERT_TRUE(m_shell->handle().show_window("main"));
    watcher.set_host(false);
    ASSERT_TRUE(pump_until([&] { return !m_shell->handle().tray_host_present(); }));
    EXPECT_EQ(close_main_and_run(*m_shell), 0);
}

TEST_F(WindowsAndTray, WithNoTrayWatcherOnTheBusClosingMainEndsTheProgram)
{
    if (bus_address().empty())
        GTEST_SKIP() << "no dbus-daemon for a private session bus";
    // No FakeTrayWatcher is made here, so nobody owns the watcher's name on the private bus and
    // closing `main` must not merely hide it.
    EXPECT_FALSE(m_shell->handle().tray_host_present());
    EXPECT_EQ(close_main_and_run(*m_shell), 0);
}

TEST_F(WindowsAndTray, OverlayIsAClickThroughKeepAboveWindowOfAtLeastTheMinimumSize)
{
    EXPECT_EQ(invoke("otevri_overlay", "{id: 'boj', x: 30, y: 40, sirka: 100, vyska: 50}"), "null");
    ASSERT_TRUE(m_shell->handle().has_window("overlay-boj"));
    std::string id;
    ASSERT_TRUE(pump_until([&] { return !(id = window_id("ZV overlay boj")).empty(); }));
    // The window can be found before it is viewable, so the size and the properties are read only
    // after this.
    ASSERT_TRUE(pump_until([&] { return run_capture("xwininfo -id " + id).find("IsViewable") != std::string::npos; }));

    std::string info = run_capture("xwininfo -id " + id);
    // 100 x 50 was asked for and 160 x 96 comes out: both sides are raised to the minimum. The
    // newline in the pattern keeps a width such as 1600 from matching.
    EXPECT_NE(info.find("Width: 160\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 96\n"), std::string::npos) << info;
    std::string props = run_capture("xprop -id " + id);
    EXPECT_NE(props.find("_NET_WM_STATE_ABOVE"), std::string::npos) << props;
    EXPECT_NE(props.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << props;
    // By the window manager conventions a user time of 0 asks that the window not be given focus
    // when it is mapped.
    EXPECT_NE(props.find("_NET_WM_USER_TIME(CARDINAL) = 0"), std::string::npos) << "not focused when mapped\n" << props;
    // This overlay may still take focus later, unlike the trade overlay tested below.
    EXPECT_NE(props.find("Client accepts input or input focus: True"), std::string::npos) << props;

    // The input shape of the toplevel holds no rectangle: clicks fall through. The X
    // libraries come with GTK; the test takes their functions from there.
    using GetRectangles = XRectangle* (*)(Display*, Window, int, int*, int*);
    auto get_rectangles = reinterpret_cast<GetRectangles>(dlsym(RTLD_DEFAULT, "XShapeGetRectangles"));
    ASSERT_NE(get_rectangles, nullptr);
    // Starting at -1 means that a count of 0 can only have been written by the call itself, not
    // left over from a query that failed.
    int count = -1, ordering = 0;
    XRectangle* rects = get_rectangles(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()),
                                       std::stoul(id), ShapeInput, &count, &ordering);
    EXPECT_EQ(count, 0);
    using Free = int (*)(void*);
    // An empty shape may come back as a null pointer, and memory handed out by Xlib has to be
    // released with XFree.
    if (auto x_free = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "XFree")); rects && x_free)
        x_free(rects);

    ASSERT_TRUE(wait_for_bridge(*m_shell, "overlay-boj"));
    auto href = in_page(*m_shell, "overlay-boj", "return location.href;");
    ASSERT_TRUE(href);
    // in_page answers JSON, so a string keeps its quotes.
    EXPECT_EQ(href.value(), "\"zv://localhost/overlay?id=boj\"");

    // Opening it again only shows it, at its size.
    ASSERT_TRUE(m_shell->handle().hide_window("overlay-boj"));
    // The hidden state has to be seen first, otherwise the wait for IsViewable below could pass on
    // the state from before the hide.
    ASSERT_TRUE(pump_until([&] { return run_capture("xwininfo -id " + id).find("IsUnMapped") != std::string::npos; }));
    EXPECT_EQ(invoke("otevri_overlay", "{id: 'boj', x: 0, y: 0, sirka: 400, vyska: 300}"), "null");
    ASSERT_TRUE(pump_until([&] { return run_capture("xwininfo -id " + id).find("IsViewable") != std::string::npos; }));
    // The second call asked for 400 x 300, yet the width is still 160: an existing overlay ignores
    // the new size.
    EXPECT_NE(run_capture("xwininfo -id " + id).find("Width: 160\n"), std::string::npos);
    EXPECT_EQ(window_id("ZV overlay boj"), id) << "still the one window";

    EXPECT_EQ(invoke("zavri_overlay", "{id: 'boj'}"), "null");
    ASSERT_TRUE(pump_until([&] { return !m_shell->handle().has_window("overlay-boj"); }));
    EXPECT_TRUE(m_shell->handle().has_window("main"));
}

TEST_F(WindowsAndTray, TheTradeOverlayNeverTakesTheFocus)
{
    // Two calls at once still build one window.
    auto both = in_page(*m_shell, "main",
                        "const a = {id: 'poe2-obchod', x: 0, y: 0, sirka: 300, vyska: 200};"
                        "return await Promise.all([window.__ZV__.invoke('otevri_overlay', a),"
                        " window.__ZV__.invoke('otevri_overlay', a)]);");
    ASSERT_TRUE(both);
    // Both promises resolve without a value, so the call that finds the overlay already being
    // built is not refused.
    EXPECT_EQ(both.value(), "[null,null]");
    std::string id;
    ASSERT_TRUE(pump_until([&] { return !(id = window_id("ZV overlay poe2-obchod")).empty(); }));
    ASSERT_TRUE(pump_until([&] { return run_capture("xwininfo -id " + id).find("IsViewable") != std::string::npos; }));
    std::string info = run_capture("xwininfo -id " + id);
    // 300 is above the minimum width and is taken as it is.
    EXPECT_NE(info.find("Width: 300\n"), std::string::npos) << info;
    // The input hint is False here, which tells the window manager not to give this window the
    // keyboard focus at all.
    EXPECT_NE(run_capture("xprop -id " + id).find("Client accepts input or input focus: False"), std::string::npos);
    EXPECT_EQ(window_id("ZV overlay poe2-obchod"), id);
    // window_id keeps only the first match and would hide a second window, so the raw output is
    // counted, one line per window.
    std::string all = run_capture("xdotool search --all --pid " + std::to_string(::getpid()) +
                                  " --name '^ZV overlay poe2-obchod$'");
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 1) << all;
}

// Calls on the bus from a thread of their own while the loop serves them.
class BusClient {
public:
    explicit BusClient(const std::string& address)
    {
        m_bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
    }
    ~BusClient()
    {
        if (m_bus)
            g_object_unref(m_bus);
    }
    bool ok() const { return m_bus != nullptr; }
    // Blocks the calling thread for up to 5 s and gives null on an error or a timeout. A floating
    // `args` is consumed by the call; the caller must unref the reply.
    GVariant* call(const std::string& dest, const char* path, const char* iface, const char* method, GVariant* args)
    {
        return g_dbus_connection_call_sync(m_bus, dest.c_str(), path, iface, method, args, nullptr,
                                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    }

private:
    GDBusConnection* m_bus = nullptr;
};

// Runs `f` on another thread while this one keeps the loop turning, and returns its result. The
// shell answers bus calls from this loop, so a blocking call made here would wait for itself until
// it timed out. The 20 s leave room for the 5 s limit of one call, and get() waits for the thread
// in any case, so `f` may capture locals by reference.
template <typename F>
auto off_loop(F f)
{
    auto fut = std::async(std::launch::async, std::move(f));
    pump_until([&] { return fut.wait_for(0ms) == std::future_status::ready; }, 20s);
    return fut.get();
}

std::vector<std::string> menu_labels(BusClient& client, const std::string& dest)
{
    std::vector<std::string> labels;
    const gchar* all_properties[] = {nullptr};
    // Asks for the layout below the root item 0, to any depth (-1); the empty list of names means
    // all properties.
    GVariant* reply = client.call(dest, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                                  g_variant_new("(ii^as)", 0, -1, all_properties));
    if (!reply)
        return labels;
    // The reply is a revision followed by the layout, and the layout is an id, its properties and
    // its children. Hence child 1 here and child 2 on the next line.
    GVariant* layout = g_variant_get_child_value(reply, 1);
    GVariant* children = g_variant_get_child_value(layout, 2);
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
        GVariant* boxed = g_variant_get_child_value(children, i);
        // Each child is wrapped in a variant and has to be unwrapped before its properties, again
        // at index 1, can be read.
        GVariant* child = g_variant_get_variant(boxed);
        GVariant* props = g_variant_get_child_value(child, 1);
        const char* label = nullptr;
        // An entry without a label is left out. The text is borrowed from `props`, so it is copied
        // before `props` is released.
        if (g_variant_lookup(props, "label", "&s", &label))
            labels.emplace_back(label);
        g_variant_unref(props);
        g_variant_unref(child);
        g_variant_unref(boxed);
    }
    g_variant_unref(children);
    g_variant_unref(layout);
    g_variant_unref(reply);
    return labels;
}

std::string string_property(BusClient& client, const std::string& dest, const char* name)
{
    GVariant* reply = client.call(dest, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                                  g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
    if (!reply)
        return "<none>";
    GVariant* v = nullptr;
    g_variant_get(reply, "(v)", &v);
    gchar* text = g_variant_print(v, FALSE);
    std::string out = text;
    g_free(text);
    g_variant_unref(v);
    g_variant_unref(reply);
    return out;
}

TEST_F(WindowsAndTray, TrayMenuOnTheBusRelabelsAndEndsTheProgram)
{
    if (bus_address().empty())
        GTEST_SKIP() << "no dbus-daemon for a private session bus";
    const std::string dest = tray_bus_name(*m_shell, "zv-lista");
    BusClient client(bus_address());
    ASSERT_TRUE(client.ok());
    // The name is owned once the shell's connection is up.
    bool owned = false;
    // Each try also turns the loop inside off_loop, which lets the shell's own connection make
    // progress between the questions.
    for (int i = 0; i < 200 && !owned; ++i) {
        owned = off_loop([&] {
            GVariant* r = client.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                      "NameHasOwner", g_variant_new("(s)", dest.c_str()));
            // g_variant_get writes a gboolean, which is an int, so a C++ bool would be too small a
            // target here.
            gboolean has = FALSE;
            if (r) {
                g_variant_get(r, "(b)", &has);
                g_variant_unref(r);
            }
            return has == TRUE;
        });
    }
    ASSERT_TRUE(owned) << dest;

    EXPECT_EQ(off_loop([&] { return menu_labels(client, dest); }),
              (std::vector<std::string>{"Otevřít ZV App", "Overlaye zap/vyp", "Ukončit"}));
    EXPECT_EQ(off_loop([&] { return string_property(client, dest, "Id"); }), "'zv-lista'");
    // The tooltip is a structure with several fields, so its printed form is searched for the
    // title instead of compared whole.
    EXPECT_EQ(off_loop([&] { return string_property(client, dest, "ToolTip"); }).find("'ZV App'") != std::string::npos,
              true);
    // False tells the host that the item can be activated, so a left click should send Activate
    // and not just open the menu.
    EXPECT_EQ(off_loop([&] { return string_property(client, dest, "ItemIsMenu"); }), "false");

    EXPECT_EQ(invoke("nastav_listu", "{otevrit: 'Open', overlaye: 'Over_lays', konec: 'Quit'}"), "null");
    EXPECT_EQ(off_loop([&] { return menu_labels(client, dest); }),
              (std::vector<std::string>{"Open", "Over__lays", "Quit"}))
        << "an underscore is shown, not taken as a mnemonic";

    // Left click: main comes back.
    ASSERT_TRUE(m_shell->handle().hide_window("main"));
    off_loop([&] {
        GVariant* r = client.call(dest, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                                  g_variant_new("(ii)", 5, 5));
        if (r)
            g_variant_unref(r);
        return 0;
    });
    // The window is found again only once it is mapped, so both are asked for inside the wait.
    EXPECT_TRUE(pump_until([&] {
        std::string main_id = window_id("ZV App");
        return !main_id.empty() && run_capture("xwininfo -id " + main_id).find("IsViewable") != std::string::npos;
    }));

    // Choosing the third item ends the running loop with 0.
    std::thread clicker([&] {
        std::this_thread::sleep_for(200ms);
        // Item id 3 is "Quit", the third label read above. The variant and the timestamp of 0 only
        // fill the event's signature.
        GVariant* r = client.call(dest, "/MenuBar", "com.canonical.dbusmenu", "Event",
                                  g_variant_new("(isvu)", 3, "clicked", g_variant_new_int32(0), 0u));
        if (r)
            g_variant_unref(r);
    });
    int code = m_shell->run();
    // The thread uses `client` and `dest` by reference, so it must have finished before they go
    // out of scope.
    clicker.join();
    EXPECT_EQ(code, 0);
}

} // namespace
} // namespace zv
