/*
 * Runs the real GTK shell with its embedded pages and checks it from inside the page. Each test
 * starts a fresh shell through the fixture, waits until a page is complete and its bridge is in
 * place, then runs JavaScript there and compares the JSON text that comes back. Calls from a page
 * that reach the program land in the fixture's command hook, which records them and answers a
 * single command. The GTK loop runs only while a test pumps it, so every wait has to go through
 * the pump helpers. Without a display the tests are skipped.
 */
#include "kontext/kontext.hpp"
#include "podpora/gtk_smycka.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/shell.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace zv {
namespace {

using namespace std::chrono_literals;
using test::in_page;
using test::pump_until;

// Either X11 or Wayland will do. A variable that is set but empty counts as no display.
bool has_display()
{
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (d && *d) || (w && *w);
}

// True once the window's page has started and the bridge is in place.
bool wait_for_page(Shell& shell, std::string_view label, std::string_view selector)
{
    // The selector is pasted between single quotes, so it must not contain one itself.
    std::string body = "return document.readyState === 'complete' && !!window.__ZV__ && "
                       "document.querySelector('"
                       + std::string(selector) + "') !== null;";
    auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end) {
        // An error from the page counts as "not ready yet", since a script may fail while the page
        // is still loading; the loop just tries again until the 30 seconds are over.
        auto r = in_page(shell, label, body);
        if (r && r.value() == "true")
            return true;
        // The predicate is never true, so this simply runs the loop for 50 ms. A plain sleep would
        // block the loop that the page needs in order to load.
        pump_until([] { return false; }, 50ms);
    }
    // On timeout the failure shows where the page got stuck: its address, its state, whether the
    // bridge exists and the first 2000 characters of its markup.
    auto state = in_page(shell, label,
                         "return [location.href, document.readyState, !!window.__ZV__, "
                         "document.documentElement.outerHTML.slice(0, 2000)];");
    ADD_FAILURE() << "page of " << label << ": " << (state ? state.value() : state.error().display());
    return false;
}

// Starts one shell per test with a small program behind it. The hooks write into the fixture's
// members, so a test can see which calls got past the shell's own checks.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!has_display())
            GTEST_SKIP() << "no display";
        m_context = build_app_context(embedded_web_assets());
        ShellHooks hooks;
        // The call is recorded before it is decided, so even a command the program does not know
        // leaves a trace. Returning false means "not mine", and the page then gets the "not found"
        // error; returning true goes with an answer already given.
        hooks.command = [this](AppHandle&, CommandCall call) {
            m_program_calls.push_back(call.window + ":" + call.name);
            if (call.name != "boj_stav")
                return false;
            call.answer({true, R"({"bezi":false,"paketu":0,"slozka_nahravek":"/tmp/x"})"});
            return true;
        };
        hooks.setup = [this](AppHandle&) -> Result<void> {
            m_setup_ran = true;
            return {};
        };
        ShellOptions options;
        options.args = {"zv-app"};
        auto shell = create_shell(m_context, std::move(hooks), std::move(options));
        ASSERT_TRUE(shell.ok()) << shell.error().display();
        m_shell = std::move(shell.value());
        // The setup hook has to have run before the test body starts, and it is the loop that gets
        // it there.
        ASSERT_TRUE(pump_until([this] { return m_setup_ran; }));
    }

    // Declared before the shell, so it is destroyed after it.
    AppContext m_context;
    std::unique_ptr<Shell> m_shell;
    // "<window>:<command>" of every call that reached the program; main's own page makes its start calls too.
    std::vector<std::string> m_program_calls;

    // The colon belongs to the prefix, so "main" does not match a longer label that starts the
    // same way. For "overlay-boj:boj_stav" the label has 11 characters, and cutting at 12 leaves
    // "boj_stav".
    std::vector<std::string> calls_from(std::string_view label) const
    {
        std::vector<std::string> out;
        for (auto& c : m_program_calls)
            if (c.starts_with(std::string(label) + ":"))
                out.push_back(c.substr(label.size() + 1));
        return out;
    }
    bool m_setup_ran = false;
};

TEST_F(ShellFixture, TheStartPageRunsFromTheEmbeddedTableUnderThePolicy)
{
    // The page application only mounts when its inline start script is admitted by the policy's hash.
    ASSERT_TRUE(wait_for_page(*m_shell, "main", "[data-zv-stranka=hlavni]"));
    auto where = in_page(*m_shell, "main", "return location.href + ' ' + document.title;");
    ASSERT_TRUE(where.ok());
    // in_page gives back JSON, so a string result is compared with its quotes.
    EXPECT_EQ(where.value(), "\"zv://localhost/ ZV App\"");

    // The page fetches another address of its own origin, because a script can read the response
    // headers of a fetch but not those of its own document.
    auto csp = in_page(*m_shell, "main",
                       "const r = await fetch('/overlay'); const t = await r.text();"
                       "return [r.status, r.headers.get('content-security-policy'), t.includes('<title>ZV App')];");
    ASSERT_TRUE(csp.ok()) << csp.error().display();
    auto j = nlohmann::json::parse(csp.value());
    EXPECT_EQ(j[0], 200);
    std::string policy = j[1].get<std::string>();
    // Only the fixed start is compared; the hash that follows depends on the embedded page.
    EXPECT_TRUE(policy.starts_with("default-src 'self'; script-src 'self' 'sha256-")) << policy;
    EXPECT_NE(policy.find("object-src 'none'"), std::string::npos);
    EXPECT_EQ(j[2], true);

    // The policy is enforced, not only sent: an inline script without a hash does not run.
    auto blocked = in_page(*m_shell, "main",
                           "const s = document.createElement('script'); s.textContent = 'window.__inline = 1';"
                           "document.body.appendChild(s); return window.__inline === undefined;");
    // An inline script added through the DOM would run during appendChild, so the check straight
    // after it needs no wait.
    ASSERT_TRUE(blocked.ok());
    EXPECT_EQ(blocked.value(), "true");

    auto missing = in_page(*m_shell, "main", "return (await fetch('/nic.webp')).status;");
    ASSERT_TRUE(missing.ok());
    EXPECT_EQ(missing.value(), "404");
}

TEST_F(ShellFixture, ABridgeCallReturnsTheCommandsJsonAndUnknownNamesAreRejected)
{
    ASSERT_TRUE(wait_for_page(*m_shell, "main", "[data-zv-stranka=hlavni]"));
    auto status = in_page(*m_shell, "main", "return await window.__ZV__.invoke('boj_stav', {});");
    ASSERT_TRUE(status.ok()) << status.error().display();
    // Both sides are parsed, so key order and spacing do not matter.
    EXPECT_EQ(nlohmann::json::parse(status.value()), nlohmann::json::parse(R"({"bezi":false,"paketu":0,"slozka_nahravek":"/tmp/x"})"));

    auto unknown = in_page(*m_shell, "main",
                           "try { await window.__ZV__.invoke('boj_neni', {}); return 'answered'; }"
                           " catch (e) { return e; }");
    ASSERT_TRUE(unknown.ok());
    // The promise is rejected with a plain string, not an Error object, so it survives the trip as
    // JSON.
    EXPECT_EQ(unknown.value(), "\"Command boj_neni not found\"");

    auto version = in_page(*m_shell, "main", "return await window.__ZV__.invoke('plugin:app|version');");
    ASSERT_TRUE(version.ok());
    // The program's hook turns down everything but boj_stav, so this answer comes from the shell's
    // own facilities.
    EXPECT_EQ(version.value(), "\"0.5.11\"");
}

TEST_F(ShellFixture, OnlyPermittedWindowsAndOurOwnFrameMayCall)
{
    // The window loads the same page as main, so its label is the only thing that can make its
    // calls be refused.
    WindowConfig stranger;
    stranger.label = "cizi";
    stranger.url = "index.html";
    stranger.title = "cizi";
    ASSERT_TRUE(m_shell->handle().create_window(stranger).ok());
    WindowConfig overlay;
    overlay.label = "overlay-boj";
    overlay.url = "overlay?id=boj";
    overlay.title = "ZV overlay boj";
    overlay.decorations = false;
    overlay.transparent = true;
    ASSERT_TRUE(m_shell->handle().create_window(overlay).ok());
    ASSERT_TRUE(wait_for_page(*m_shell, "cizi", "[data-zv-stranka=hlavni]"));
    ASSERT_TRUE(wait_for_page(*m_shell, "overlay-boj", "[data-zv-stranka=overlay][data-overlay-id=boj]"));

    // The catch turns a rejection into an ordinary value, so the same script serves both the
    // refused and the allowed window.
    const std::string call = "try { return await window.__ZV__.invoke('boj_stav', {}); } catch (e) { return 'refused: ' + e; }";
    auto refused = in_page(*m_shell, "cizi", call);
    ASSERT_TRUE(refused.ok());
    EXPECT_EQ(refused.value(), "\"refused: Command boj_stav not allowed by ACL: no permission for window cizi\"");
    // The hook records each call it sees, so an empty list proves that the refusal came before the
    // program. This covers the calls the page makes on its own as well.
    EXPECT_TRUE(calls_from("cizi").empty());

    auto allowed = in_page(*m_shell, "overlay-boj", call);
    ASSERT_TRUE(allowed.ok());
    EXPECT_EQ(nlohmann::json::parse(allowed.value())["bezi"], false);

    // The message handler lives only in the bridge's own script world, and
    // the key with it: the page's world has nothing to post a forged message
    // to, nor a key to put in it.
    auto forged = in_page(*m_shell, "main",
                          "const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zv;"
                          "return [typeof h, typeof window.__ZV__.invoke];");
    // The chain of && stops at the first missing object, so typeof gives "undefined" whether the
    // handler or the whole webkit object is absent. The bridge's invoke must still be a function.
    ASSERT_TRUE(forged.ok()) << forged.error().display();
    EXPECT_EQ(forged.value(), R"(["undefined","function"])");
    EXPECT_TRUE(calls_from("cizi").empty());
    // The combat panel asks for the status itself when it starts; the test's call is the other one.
    const auto overlay_calls = calls_from("overlay-boj");
    // The exact number of calls depends on what the page has asked for by now, so only the names
    // are checked.
    EXPECT_FALSE(overlay_calls.empty());
    for (const auto& c : overlay_calls)
        EXPECT_EQ(c, "boj_stav");
}

TEST_F(ShellFixture, AWindowStaysOnTheProgramsOwnOrigin)
{
    ASSERT_TRUE(wait_for_page(*m_shell, "main", "[data-zv-stranka=hlavni]"));
    // Neither the top frame nor a frame inside it may load another origin, and
    // no page may open a window of its own.
    auto tried = in_page(*m_shell, "main",
                         "const f = document.createElement('iframe'); f.src = 'data:text/html,<p id=cizi>x</p>';"
                         "document.body.appendChild(f);"
                         "const opened = window.open('https://example.invalid/', '_blank');"
                         "setTimeout(() => { location.href = 'https://example.invalid/'; }, 0);"
                         "await new Promise((r) => setTimeout(r, 300));"
                         "return [opened === null, f.contentDocument === null || !f.contentDocument.getElementById('cizi')];");
    // A blocked window.open returns null. The frame passes if its document is out of reach or does
    // not contain the foreign element.
    ASSERT_TRUE(tried.ok()) << tried.error().display();
    EXPECT_EQ(tried.value(), "[true,true]");
    // The navigation was started from a timer, so the loop gets more time before the address is
    // read. A load that was merely slow would otherwise look like one that was refused.
    pump_until([] { return false; }, 500ms);
    auto where = in_page(*m_shell, "main", "return [location.href, typeof window.__ZV__];");
    ASSERT_TRUE(where.ok()) << where.error().display();
    EXPECT_EQ(where.value(), R"(["zv://localhost/","object"])");
}

TEST_F(ShellFixture, EventsReachEveryWindowThroughTheLoop)
{
    WindowConfig overlay;
    overlay.label = "overlay-pety";
    overlay.url = "overlay?id=pety";
    ASSERT_TRUE(m_shell->handle().create_window(overlay).ok());
    ASSERT_TRUE(wait_for_page(*m_shell, "main", "[data-zv-stranka=hlavni]"));
    ASSERT_TRUE(wait_for_page(*m_shell, "overlay-pety", "[data-zv-stranka=overlay]"));
    // Both pages must be listening before the event is sent, as an event is not kept for listeners
    // that come later.
    for (const char* label : {"main", "overlay-pety"}) {
        ASSERT_TRUE(in_page(*m_shell, label,
                            "window.__got = []; window.__ZV__.listen('boj-stav', (p) => window.__got.push(p)); return 1;")
                        .ok());
    }
    // From another thread, as the processing thread emits.
    std::thread([this] { m_shell->handle().emitter().emit("boj-stav", R"({"bezi":true,"text":"\"</script>"})"); })
        .join();
    // The join only shows that emit() returned; delivery to the pages needs the loop, so the
    // result is polled. The payload holds a quote and a closing script tag and must arrive
    // unchanged in both windows.
    for (const char* label : {"main", "overlay-pety"}) {
        std::string got;
        ASSERT_TRUE(pump_until([&] {
            auto r = in_page(*m_shell, label, "return window.__got;");
            got = r ? r.value() : "";
            return got != "[]";
        })) << label;
        EXPECT_EQ(nlohmann::json::parse(got), nlohmann::json::parse(R"([{"bezi":true,"text":"\"</script>"}])"));
    }

    // A page's event goes through the shell to every window, the sender's own too.
    ASSERT_TRUE(in_page(*m_shell, "main",
                        "window.__relayed = []; window.__ZV__.listen('overlay-pripraven', (p) => window.__relayed.push(p));"
                        "return 1;")
                    .ok());
    auto sent = in_page(*m_shell, "overlay-pety",
                        "return await window.__ZV__.invoke('plugin:event|emit', {event: 'overlay-pripraven', payload: {id: 'pety'}});");
    ASSERT_TRUE(sent.ok());
    // The emit command has nothing to report, so the page gets null.
    EXPECT_EQ(sent.value(), "null");
    std::string relayed;
    ASSERT_TRUE(pump_until([&] {
        auto r = in_page(*m_shell, "main", "return window.__relayed;");
        relayed = r ? r.value() : "";
        return relayed != "[]";
    }));
    EXPECT_EQ(nlohmann::json::parse(relayed), nlohmann::json::parse(R"([{"id":"pety"}])"));

    // A window command aimed at a label that does not exist is rejected with a message naming the
    // label, not silently ignored.
    auto no_window = in_page(*m_shell, "main",
                             "try { await window.__ZV__.invoke('plugin:window|hide', {label: 'nic'}); return 'hidden'; }"
                             " catch (e) { return e; }");
    ASSERT_TRUE(no_window.ok());
    EXPECT_EQ(no_window.value(), "\"no window nic\"");
}

} // namespace
} // namespace zv
