// The pages' HTTP client and updater in the real shell: a page's fetch of a
// loopback HTTPS service, refused addresses, and an update check, each
// answered through the bridge's queued path while the loop runs.

#include "kontext/kontext.hpp"
#include "podpora/docasna_slozka.hpp"
#include "podpora/fake_https_service.hpp"
#include "podpora/gtk_smycka.hpp"
#include "podpora/minisign_tool.hpp"
#include "shell/aktualizace/kanal.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/http/rozsah.hpp"
#include "shell/shell.hpp"
#include "spolecne/base64.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace zv {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::in_page;
using test::pump_until;

// Starts a shell around a page for each case and drives that page with scripts whose results come
// back as JSON. The fixture sets the request scope, the certificate and the update feed before it
// creates the shell, then waits until the page can take calls. The cases pass scripts to one
// helper, which turns a thrown error into an ordinary value, so a refusal can be checked like an
// answer. Files the service must serve have to be written before the script that asks for them
// runs.
class NetworkInTheShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d)
            GTEST_SKIP() << "no display";
        ASSERT_NE(service.port(), 0);
        m_context = build_app_context(embedded_web_assets());
        // The test build's settings: the scope and the feed on the loopback service, its certificate trusted.
        m_context.http_scope = {service.origin() + "/api/app/*"};
        m_context.test_trust_anchors = service.cert().string();
        m_context.updater.endpoints = {service.origin() + "/files/latest.json"};
        m_context.updater.pubkey = base64_encode(key.public_key());
        ShellOptions options;
        options.args = {"zv-app"};
        auto shell = create_shell(m_context, ShellHooks{}, std::move(options));
        ASSERT_TRUE(shell.ok()) << shell.error().display();
        m_shell = std::move(shell.value());
        auto end = std::chrono::steady_clock::now() + 30s;
        // A page that is still loading may fail to answer or may answer false, so both are
        // retried. The predicate that never holds makes the pump run the loop for 50 ms between
        // tries; without it the page could not progress.
        while (std::chrono::steady_clock::now() < end) {
            auto r = in_page(*m_shell, "main", "return document.readyState === 'complete' && !!window.__ZV__;");
            if (r && r.value() == "true")
                return;
            pump_until([] { return false; }, 50ms);
        }
        FAIL() << "the main page did not start";
    }

    // The script's result as JSON, or {"refused": <text>} when it threw.
    json run(const std::string& script)
    {
        // The script becomes the body of an async function, so it may use await and must return
        // its result. Awaiting it inside the try also catches rejected calls.
        auto r = in_page(*m_shell, "main",
                         "const zv = window.__ZV__; try { return { value: await (async () => {" + script
                             + "})() }; } catch (e) { return { refused: String(e) }; }");
        if (!r)
            return json{{"refused", "the page did not answer: " + r.error().display()}};
        auto j = json::parse(r.value());
        // A script returning null gives {"value": null} and so yields null, while a refusal keeps
        // its object; the two stay distinct.
        return j.contains("value") ? j["value"] : j;
    }

    // Declared first because the service and the key are built inside this folder. Members are
    // destroyed in reverse, so the shell goes first, then its context, and the folder last.
    test::TempFolder folder;
    test::FakeHttpsService service{folder / "service"};
    test::MinisignKey key{folder.path(), "release"};
    AppContext m_context;
    std::unique_ptr<Shell> m_shell;
};

TEST_F(NetworkInTheShell, APageFetchesFromTheServiceAndReadsTheWholeBody)
{
    // Dumping the address as JSON makes it a quoted script literal. Each chunk is counted before
    // its done flag is tested, so data arriving with the last one is included: 6 times 30000 gives
    // 180000 decoded bytes.
    json got = run("const rid = await zv.invoke('plugin:http|fetch', { clientConfig: { method: 'GET', url: "
                   + json(service.origin() + "/api/app/stream?n=6&size=30000").dump()
                   + ", headers: [['Accept', 'application/json']], data: null, connectTimeout: 10000 } });"
                     "const head = await zv.invoke('plugin:http|fetch_send', { rid });"
                     "let size = 0; for (;;) {"
                     "  const c = await zv.invoke('plugin:http|fetch_read_body', { rid: head.rid });"
                     "  size += atob(c.data).length; if (c.done) break; }"
                     "return { status: head.status, url: head.url, size };");
    ASSERT_FALSE(got.contains("refused")) << got;
    EXPECT_EQ(got["status"], 200);
    EXPECT_EQ(got["url"], service.origin() + "/api/app/stream?n=6&size=30000");
    EXPECT_EQ(got["size"], 180000);
}

TEST_F(NetworkInTheShell, AddressesAndRedirectsOutsideTheScopeAreRefused)
{
    std::string outside = service.origin() + "/private";
    json direct = run("return await zv.invoke('plugin:http|fetch', { clientConfig: { method: 'GET', url: "
                      + json(outside).dump() + " } });");
    ASSERT_TRUE(direct.contains("refused")) << direct;
    // Searched for as a part, since converting the error to a string may add text around it.
    EXPECT_NE(direct["refused"].get<std::string>().find(http::scope_refusal_text(outside)), std::string::npos);

    // The first address matches the scope and only its target does not. Expecting the target in
    // the refusal shows that the redirect itself was checked.
    json redirected = run("const rid = await zv.invoke('plugin:http|fetch', { clientConfig: { method: 'GET', url: "
                          + json(service.origin() + "/api/app/redirect?to=" + outside).dump()
                          + " } }); return await zv.invoke('plugin:http|fetch_send', { rid });");
    ASSERT_TRUE(redirected.contains("refused")) << redirected;
    EXPECT_NE(redirected["refused"].get<std::string>().find(http::scope_refusal_text(outside)), std::string::npos);
}

TEST_F(NetworkInTheShell, TheUpdaterFindsANewerVersionInTheFeed)
{
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is signed.
    std::ofstream(service.files() / "zv-app-new", std::ios::binary) << "new";
    std::string sig = key.sign(service.files() / "zv-app-new", "file:zv-app");
    json feed = {{"version", "0.5.12"},
                 {"platforms",
                  {{aktualizace::platform_key(),
                    {{"url", service.origin() + "/files/zv-app-new"}, {"signature", base64_encode(sig)}}}}}};
    std::ofstream(service.files() / "latest.json") << feed.dump();
    // Only the check: an install here would replace the test program itself.
    json found = run("return await zv.invoke('plugin:updater|check', { headers: [['X-ZV-Build', 't']] });");
    ASSERT_FALSE(found.contains("refused")) << found;
    EXPECT_EQ(found["version"], "0.5.12");
    // The running version is written out here and must follow the program's own, with the feed's
    // version kept above it.
    EXPECT_EQ(found["currentVersion"], "0.5.11");
    // The rid from the check's answer picks the update to download. Null means success, as a
    // refusal would be an object.
    json downloaded = run("return await zv.invoke('plugin:updater|download', { rid: " + found["rid"].dump() + " });");
    EXPECT_TRUE(downloaded.is_null()) << downloaded;
}

} // namespace
} // namespace zv
