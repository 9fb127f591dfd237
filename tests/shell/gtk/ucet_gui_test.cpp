// The sign-in in the real shell: the settings page's button starts the
// program's callback server through the program's own dispatcher, curl plays
// the browser against it, and the token the page is given lands in the Secret
// Service. Run under scripts/with-keyring; skipped without a Secret Service.
//
// The page's two outside calls are answered in the page itself: the opener
// (no browser is started, its address is recorded) and the service's token
// call. The round trip through the real opener, HTTP client and service is
// tests/aplikace/ucet_sync_gui_test.cpp.

#include "kontext/kontext.hpp"
#include "platforma/klicenka.hpp"
#include "podpora/gtk_smycka.hpp"
#include "podpora/vystup_prikazu.hpp"
#include "prikazy/dispatch.hpp"
#include "shell/asynchronni_beh.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/shell.hpp"
#include "stav/state_registry.hpp"
#include "ucet/ucet_prikazy.hpp"
#include "ucet/ucet_token.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace zv {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::in_page;
using test::pump_until;
using test::run_capture;

constexpr const char* k_token = "zv-tok-5f2c9a71e3b84d06";

// Installed in the page before the click. The bridge's page side sends each call as a `zv-volani` document
// event; a capturing listener on the window sees it first and answers the two outside calls itself.
constexpr const char* k_stand_ins = R"JS(
  const zaznam = (window.__zvZaznam = { otevreno: [], token: [] });
  const odpovez = (id, value) => setTimeout(() => document.dispatchEvent(new CustomEvent('zv-odpoved',
    { detail: JSON.stringify({ id, text: JSON.stringify({ ok: true, value }) }) })), 0);
  const rid = 7001;
  window.addEventListener('zv-volani', (e) => {
    let c;
    try { c = JSON.parse(e.detail); } catch { return; }
    const a = c.args ?? {};
    if (c.name === 'plugin:opener|open_url') {
      zaznam.otevreno.push(a.url);
    } else if (c.name === 'plugin:http|fetch' && String(a.clientConfig?.url).endsWith('/api/app/ucet/token')) {
      zaznam.token.push(a.clientConfig);
      c.value = rid;
    } else if (c.name === 'plugin:http|fetch_send' && a.rid === rid) {
      c.value = { status: 200, statusText: 'OK', url: zaznam.token[0].url, headers: [['content-type', 'application/json']], rid };
    } else if (c.name === 'plugin:http|fetch_read_body' && a.rid === rid) {
      c.value = { data: btoa(JSON.stringify({ token: TOKEN, jmeno: 'Zkusebni hrac' })), done: true };
    } else {
      return;
    }
    e.stopImmediatePropagation();
    odpovez(c.id, c.value ?? null);
  }, true);
  return true;
)JS";

class SignInInTheShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d)
            GTEST_SKIP() << "no display";
        // The window tests' own private bus would start a locked keyring that waits for a password prompt.
        if (!std::getenv("ZV_KEYRING_INNER"))
            GTEST_SKIP() << "no private Secret Service (run under scripts/with-keyring)";
        auto probe = ucet_nacti_token();
        if (!probe.ok)
            GTEST_SKIP() << "no Secret Service reachable: " << probe.text;
        ASSERT_TRUE(ucet_smaz_token().ok);
        if (run_capture("command -v curl").empty())
            GTEST_SKIP() << "no curl";

        const char* config = std::getenv("XDG_CONFIG_HOME");
        ASSERT_NE(config, nullptr);
        auto folder = std::filesystem::path(config) / "cz.brindlemoor.app";
        std::filesystem::create_directories(folder);
        json settings = {{"jazyk", "cs"}, {"region", "global-eu"}, {"uvodHotovo", true}, {"mojeHry", {"aion2"}}};
        std::ofstream(folder / "nastaveni.json") << json{{"nastaveni", settings}}.dump();

        m_context = build_app_context(embedded_web_assets());
        ShellHooks hooks;
        hooks.command = [this](AppHandle& app, CommandCall call) {
            {
                std::lock_guard lock(m_calls_lock);
                m_calls.push_back(call.name);
            }
            DispatchEnvironment env{m_states, app, [this](std::function<void()> t) { m_async.spawn(std::move(t)); }};
            return dispatch_command(env, std::move(call));
        };
        ShellOptions options;
        options.args = {"zv-app"};
        auto shell = create_shell(m_context, std::move(hooks), std::move(options));
        ASSERT_TRUE(shell.ok()) << shell.error().display();
        m_shell = std::move(shell.value());
    }

    void TearDown() override
    {
        if (m_shell)
            (void)ucet_smaz_token();
    }

    bool wait_for(std::string_view selector, std::chrono::milliseconds limit = 30s)
    {
        return test::page_has(*m_shell, "main", selector, limit);
    }

    json page(const std::string& body)
    {
        auto r = in_page(*m_shell, "main", body);
        if (!r)
            return json{{"no answer", r.error().display()}};
        return json::parse(r.value(), nullptr, false);
    }

    bool called(std::string_view name)
    {
        std::lock_guard lock(m_calls_lock);
        return std::find(m_calls.begin(), m_calls.end(), name) != m_calls.end();
    }

    // Clicks the settings page's sign-in button; answers the sign-in page's address as the opener got it.
    json start_sign_in()
    {
        if (!wait_for("[data-menu=nastaveni]"))
            return json{{"failed", "no menu"}};
        page("document.querySelector('[data-menu=nastaveni]').click(); return true;");
        if (!wait_for("[data-prihlasit]:not([disabled])"))
            return json{{"failed", "no sign-in button"}};
        std::string stand_ins = k_stand_ins;
        stand_ins.replace(stand_ins.find("TOKEN"), 5, json(k_token).dump());
        if (page(stand_ins) != true)
            return json{{"failed", "the stand-ins were not installed"}};
        page("document.querySelector('[data-prihlasit]').click(); return true;");
        if (!pump_until([&] { return page("return window.__zvZaznam.otevreno.length;") == 1; }, 20s))
            return json{{"failed", "the opener was not called"}};
        return page("const u = new URL(window.__zvZaznam.otevreno[0]); const q = u.searchParams;"
                    "return { path: u.pathname, port: Number(q.get('port')), state: q.get('state'), challenge: q.get('challenge') };");
    }

    // The HTTP status curl got for `target` on the callback server.
    std::string browser_get(int port, const std::string& target)
    {
        return run_capture("curl -s -o /dev/null -w '%{http_code}' --max-time 10 'http://127.0.0.1:" + std::to_string(port)
                           + target + "'");
    }

    AppContext m_context;
    StateRegistry m_states;
    AsyncRuntime m_async;
    std::unique_ptr<Shell> m_shell;
    std::mutex m_calls_lock;
    std::vector<std::string> m_calls;
};

TEST_F(SignInInTheShell, ACallbackFromCurlEndsWithTheTokenInTheSecretService)
{
    // The page asked the program for the callback server and sent the browser to the sign-in page.
    json address = start_sign_in();
    ASSERT_TRUE(address.contains("port")) << address;
    EXPECT_TRUE(called("ucet_cekej_na_prihlaseni"));
    EXPECT_EQ(address["path"], "/cs/aplikace/prihlasit");
    int port = address["port"].get<int>();
    ASSERT_GT(port, 0);
    std::string state = address["state"].get<std::string>();
    std::string challenge = address["challenge"].get<std::string>();
    EXPECT_EQ(state.size(), 43u);
    EXPECT_EQ(challenge.size(), 43u);
    EXPECT_TRUE(wait_for("[data-prihlasit][disabled]", 5s));

    // The browser: a callback without a state is refused and the server keeps waiting for the real one.
    EXPECT_EQ(browser_get(port, "/zv-prihlaseni?code=abc"), "400");
    EXPECT_FALSE(called("ucet_uloz_token"));
    const std::string code = "kod-z-prohlizece_42";
    EXPECT_EQ(browser_get(port, "/zv-prihlaseni?code=" + code + "&state=" + state), "200");

    // The page exchanged the code with its proof and handed the answer's token to the program.
    ASSERT_TRUE(pump_until([&] { return called("ucet_uloz_token"); }, 20s));
    json exchange = page("const c = window.__zvZaznam.token[0]; const body = JSON.parse(atob(c.data));"
                         "const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(body.verifier)));"
                         "const s256 = btoa(String.fromCharCode(...hash)).replace(/\\+/g, '-').replace(/\\//g, '_').replace(/=+$/, '');"
                         "return { method: c.method, code: body.code, s256, zarizeni: typeof body.zarizeni,"
                         " bearer: c.headers.some(([k]) => k.toLowerCase() === 'authorization') };");
    ASSERT_TRUE(exchange.is_object()) << exchange;
    EXPECT_EQ(exchange["method"], "POST");
    EXPECT_EQ(exchange["code"], code);
    EXPECT_EQ(exchange["s256"], challenge);
    EXPECT_EQ(exchange["zarizeni"], "string");
    EXPECT_EQ(exchange["bearer"], false);

    // In the keyring, read back through the program's own token store.
    auto store = platform_credential_store();
    ASSERT_NE(store, nullptr);
    std::optional<std::string> stored;
    ASSERT_TRUE(pump_until([&] {
        auto r = read_account_token(*store);
        stored = r ? r.value() : std::nullopt;
        return stored.has_value();
    }, 10s));
    EXPECT_EQ(*stored, k_token);
    // The callback server served once: a second callback finds nobody listening.
    EXPECT_EQ(browser_get(port, "/zv-prihlaseni?code=" + code + "&state=" + state), "000");
    // The section shows the signed-in account.
    EXPECT_TRUE(wait_for("[data-odhlasit]", 10s));
}

// A callback whose state is not the one the page sent is taken by the server but refused by the page.
TEST_F(SignInInTheShell, ACallbackWithAnotherStateStoresNoToken)
{
    json address = start_sign_in();
    ASSERT_TRUE(address.contains("port")) << address;
    int port = address["port"].get<int>();
    std::string state = address["state"].get<std::string>();
    std::string other = state;
    other.back() = other.back() == 'A' ? 'B' : 'A';
    EXPECT_EQ(browser_get(port, "/zv-prihlaseni?code=kod&state=" + other), "200");
    // The page is signed out again and asked for no exchange.
    ASSERT_TRUE(wait_for("[data-ucet-sekce][data-stav=odhlasen] [data-prihlasit]:not([disabled])", 10s));
    EXPECT_EQ(page("return window.__zvZaznam.token.length;"), 0);
    EXPECT_FALSE(called("ucet_uloz_token"));
    EXPECT_EQ(ucet_nacti_token().text, "null");
}

} // namespace
} // namespace zv
