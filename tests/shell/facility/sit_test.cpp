// The http and updater facilities as the pages call them: argument and
// answer shapes, refusals, and the waits answered from their own threads.
#include "shell/facility/sit.hpp"

#include "podpora/docasna_slozka.hpp"
#include "podpora/fake_facility_host.hpp"
#include "podpora/fake_https_service.hpp"
#include "podpora/minisign_tool.hpp"
#include "shell/aktualizace/kanal.hpp"
#include "shell/http/rozsah.hpp"
#include "spolecne/base64.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace zv::facility {
namespace {

using nlohmann::json;

// The host's context allows http requests only under /api/app/ and names the feed and the key for
// the updater. The facilities are made from this host inside each test, after the constructor has
// filled it in.
class NetworkFacilities : public ::testing::Test {
protected:
    NetworkFacilities()
    {
        host.m_context.http_scope = {service.origin() + "/api/app/*"};
        host.m_context.updater.endpoints = {service.origin() + "/files/latest.json"};
        host.m_context.updater.pubkey = base64_encode(key.public_key());
        std::filesystem::create_directories(folder / "app");
        folder.write("app/zv-app", "old");
    }

    json fetch_config(const std::string& address, json extra = json::object())
    {
        // json::array is spelled out because a bare list holding one pair of strings would become
        // an object, a shape that fetch refuses for headers.
        json config = {{"method", "POST"}, {"url", address}, {"headers", json::array({{"X-ZV-Build", "b1"}})},
                       {"data", base64_encode("payload")}, {"connectTimeout", 10000}, {"maxRedirections", nullptr}};
        // Members of extra replace those of the same name whole: a data member given there takes
        // the place of the default payload. The empty default changes nothing.
        config.update(extra);
        return {{"clientConfig", config}};
    }

    test::TempFolder folder;
    test::FakeHttpsService service{folder / "service"};
    test::MinisignKey key{folder.path(), "release"};
    test::FakeFacilityHost host;
};

TEST_F(NetworkFacilities, FetchSendAndReadBodyAnswerTheShapesThePagesRead)
{
    auto http = make_http_facility(host, service.cert().string());
    auto rid = test::call_facility(*http, "main", "fetch", fetch_config(service.origin() + "/api/app/echo"));
    ASSERT_TRUE(rid.ok) << rid.text;
    json id = json::parse(rid.text);
    ASSERT_TRUE(id.is_number_unsigned());

    auto sent = test::call_facility(*http, "main", "fetch_send", {{"rid", id}});
    ASSERT_TRUE(sent.ok) << sent.text;
    json head = json::parse(sent.text);
    EXPECT_EQ(head["status"], 200);
    EXPECT_EQ(head["statusText"], "OK");
    EXPECT_EQ(head["url"], service.origin() + "/api/app/echo");
    // The same number names the request and its answer, so it goes on to fetch_read_body below.
    EXPECT_EQ(head["rid"], id);
    EXPECT_TRUE(head["headers"].is_array());
    // Each header is a pair of name and value, not a member of an object.
    EXPECT_EQ(head["headers"][0].size(), 2u);

    std::string body;
    // The bound keeps the test from looping forever if done never comes. The data is appended
    // before done is looked at, so bytes in the last chunk are not lost.
    for (int i = 0; i < 100; ++i) {
        auto chunk = test::call_facility(*http, "main", "fetch_read_body", {{"rid", id}});
        ASSERT_TRUE(chunk.ok) << chunk.text;
        json c = json::parse(chunk.text);
        body += base64_decode(c["data"].get<std::string>()).value();
        if (c["done"].get<bool>())
            break;
    }
    json echo = json::parse(body);
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["body"], "payload");
    EXPECT_EQ(echo["headers"]["x-zv-build"], "b1");

    // The Tauri form of a body, an array of bytes, is read too.
    auto bytes = test::call_facility(*http, "main", "fetch",
                                     fetch_config(service.origin() + "/api/app/echo", {{"data", json::array({104, 105})}}));
    EXPECT_TRUE(bytes.ok) << bytes.text;
    // This request was never sent, and cancelling it must still succeed.
    EXPECT_TRUE(test::call_facility(*http, "main", "fetch_cancel", {{"rid", json::parse(bytes.text)}}).ok);
}

TEST_F(NetworkFacilities, FetchRefusesAddressesAndArgumentsItCannotUse)
{
    auto http = make_http_facility(host, service.cert().string());
    // Same server, but a path outside /api/app/, so only the scope can be the reason for the
    // refusal.
    std::string outside = service.origin() + "/admin";
    auto refused = test::call_facility(*http, "main", "fetch", fetch_config(outside));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, http::scope_refusal_text(outside));

    // In order: no clientConfig, an address that is a number, headers as an object, data that is
    // not Base64, and 300, which does not fit in a byte.
    for (json args : {json::object(), json{{"clientConfig", {{"url", 5}}}},
                      fetch_config(service.origin() + "/api/app/echo", {{"headers", {{"a", "b"}}}}),
                      fetch_config(service.origin() + "/api/app/echo", {{"data", "not base64!"}}),
                      fetch_config(service.origin() + "/api/app/echo", {{"data", json::array({300})}})})
        EXPECT_FALSE(test::call_facility(*http, "main", "fetch", args).ok) << args.dump();

    // An id has to be a JSON number; the same digit as a string is refused.
    EXPECT_FALSE(test::call_facility(*http, "main", "fetch_send", {{"rid", "1"}}).ok);
    // Nothing waits for this address, because the request is only created and never sent from its
    // own window.
    auto rid = test::call_facility(*http, "main", "fetch", fetch_config(service.origin() + "/api/app/hang"));
    ASSERT_TRUE(rid.ok);
    // Another window cannot reach this window's request.
    EXPECT_FALSE(test::call_facility(*http, "overlay-boj", "fetch_send", {{"rid", json::parse(rid.text)}}).ok);
    // The refused call from the other window must not have used up the request: its owner can
    // still cancel it.
    EXPECT_TRUE(test::call_facility(*http, "main", "fetch_cancel", {{"rid", json::parse(rid.text)}}).ok);
}

TEST_F(NetworkFacilities, TheUpdaterChecksDownloadsAndInstallsFromItsFeed)
{
    // The file must be complete before the next line signs it, which the unnamed stream ensures by
    // closing at the end of this statement.
    std::ofstream(service.files() / "zv-app-new", std::ios::binary) << "new";
    std::string sig = key.sign(service.files() / "zv-app-new", "file:zv-app");
    json feed = {{"version", "0.5.12"},
                 {"notes", "Notes"},
                 {"platforms",
                  {{aktualizace::platform_key(),
                    {{"url", service.origin() + "/files/zv-app-new"}, {"signature", base64_encode(sig)}}}}}};
    std::ofstream(service.files() / "latest.json") << feed.dump();

    auto updater = make_updater_facility(host, service.cert().string(), folder / "app/zv-app");
    auto checked = test::call_facility(*updater, "main", "check",
                                       {{"headers", json::array({{"X-ZV-Build", "b1"}})}, {"timeout", 8000}});
    ASSERT_TRUE(checked.ok) << checked.text;
    json meta = json::parse(checked.text);
    EXPECT_EQ(meta["version"], "0.5.12");
    EXPECT_EQ(meta["currentVersion"], "0.5.11");
    EXPECT_EQ(meta["body"], "Notes");
    // This feed has no pub_date, and the page gets null for it, not an empty text.
    EXPECT_TRUE(meta["date"].is_null());
    EXPECT_EQ(meta["rawJson"]["version"], "0.5.12");

    // The id is valid but nothing has been downloaded for it. The refusal must leave the id
    // usable, since the next call installs with it.
    auto early = test::call_facility(*updater, "main", "install", {{"rid", meta["rid"]}});
    EXPECT_FALSE(early.ok);
    auto installed = test::call_facility(*updater, "main", "download_and_install", {{"rid", meta["rid"]}});
    ASSERT_TRUE(installed.ok) << installed.text;
    EXPECT_EQ(installed.text, "null");
    EXPECT_EQ(folder.read("app/zv-app"), "new");
    EXPECT_FALSE(test::call_facility(*updater, "main", "download", {{"rid", "x"}}).ok);

    // With the feed at the running version there is nothing to install.
    feed["version"] = "0.5.11";
    // The install replaced only the file, so the running version still counts as 0.5.11. A feed
    // that names this version gives the page null as a successful answer.
    std::ofstream(service.files() / "latest.json") << feed.dump();
    auto none = test::call_facility(*updater, "main", "check");
    ASSERT_TRUE(none.ok) << none.text;
    EXPECT_EQ(none.text, "null");
}

} // namespace
} // namespace zv::facility
