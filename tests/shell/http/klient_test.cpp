/*
 * Drives the HTTP client against a fake HTTPS service held by the fixture. A request passes
 * through fetch, which checks the address and hands out an id, then send, which waits for the
 * response head, then read_body until the last chunk; cancel, cancel_body and close_owner end it
 * earlier. These calls name a window, and an id answers only to the window that fetched it. The
 * service counts the paths it was asked for, which lets the tests show that a refused address was
 * never requested.
 */
#include "shell/http/klient.hpp"
#include "shell/http/rozsah.hpp"

#include "podpora/docasna_slozka.hpp"
#include "podpora/fake_https_service.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <thread>

namespace zv::http {
namespace {

using namespace std::chrono_literals;

class HttpClientTest : public ::testing::Test {
protected:
    // The scope admits the fake service under /api/app/ only, like the
    // Path of Exile 2 pattern; "localhost" on the same port is another host.
    ClientOptions options(std::string prefix = "/api/app/")
    {
        auto scope = HttpScope::from_patterns({service.origin() + prefix + "*"});
        EXPECT_TRUE(scope.ok());
        ClientOptions o;
        // The capture holds its own copy of the scope, so the check still works after the local
        // result is gone.
        o.check = [scope = scope.value()](std::string_view a) { return scope.check(a); };
        // The client accepts the service's certificate only with this file; the time-out test
        // clears it and expects send to fail.
        o.extra_ca_file = service.cert().string();
        return o;
    }

    Request get(const std::string& path)
    {
        Request r;
        r.url = service.origin() + path;
        return r;
    }

    // Reads as window "main", so the id must have been fetched under that label. A failed read is
    // recorded without stopping the test, and what arrived so far is returned.
    std::string read_all(HttpClient& client, std::uint64_t id, std::size_t chunk = 1 << 16)
    {
        std::string body;
        for (;;) {
            auto c = client.read_body("main", id, chunk);
            if (!c.ok()) {
                ADD_FAILURE() << c.error().message;
                return body;
            }
            // Append before looking at done, because the final chunk may carry bytes as well.
            body += c.value().bytes;
            if (c.value().done)
                return body;
        }
    }

    // Asks the service itself how often a path was requested. "/seen" lies outside "/api/app/", so
    // the question needs a client of its own whose scope is "/".
    int times_seen(HttpClient& client, const std::string& path)
    {
        HttpClient counter(options("/"));
        auto id = counter.fetch("main", get("/seen?path=" + path));
        EXPECT_TRUE(id.ok());
        EXPECT_TRUE(counter.send("main", id.value()).ok());
        (void)client;
        return nlohmann::json::parse(read_all(counter, id.value()))["count"].get<int>();
    }

    // Must stay above the service: members are built in this order and destroyed in reverse, so
    // the folder exists before the service uses its path and outlives it.
    test::TempFolder folder;
    test::FakeHttpsService service{folder.path()};
};

TEST_F(HttpClientTest, FetchSendsTheRequestAndStreamsTheAnswer)
{
    HttpClient client(options());
    Request r = get("/api/app/echo?x=1");
    r.method = "PUT";
    r.body = R"({"data":1})";
    r.headers = {{"Content-Type", "application/json"}, {"X-ZV-Build", "b-7"}, {"Origin", ""}};
    auto id = client.fetch("main", r);
    ASSERT_TRUE(id.ok()) << id.error().message;
    auto head = client.send("main", id.value());
    ASSERT_TRUE(head.ok()) << head.error().message;
    EXPECT_EQ(head.value().status, 200);
    EXPECT_EQ(head.value().status_text, "OK");
    EXPECT_EQ(head.value().url, service.origin() + "/api/app/echo?x=1");
    // The comparison is exact, so the header name has to arrive in lower case, and the quotes are
    // part of the value.
    bool has_etag = false;
    for (const auto& [name, value] : head.value().headers)
        has_etag |= name == "etag" && value == "\"e1\"";
    EXPECT_TRUE(has_etag);

    // Seven bytes at a time spreads the answer over many reads, and the joined pieces must still
    // parse as JSON. The echo reports the method, body and headers as the service received them.
    auto echo = nlohmann::json::parse(read_all(client, id.value(), 7));
    EXPECT_EQ(echo["method"], "PUT");
    EXPECT_EQ(echo["body"], R"({"data":1})");
    EXPECT_EQ(echo["headers"]["x-zv-build"], "b-7");
    EXPECT_EQ(echo["headers"]["content-type"], "application/json");
    // An empty Origin asks for none at all.
    EXPECT_FALSE(echo["headers"].contains("origin"));
    // Once the last chunk is read the id is gone.
    EXPECT_FALSE(client.read_body("main", id.value(), 10).ok());
    EXPECT_EQ(client.open_count(), 0u);
}

TEST_F(HttpClientTest, ABodyLargerThanTheBufferArrivesWholeInOrder)
{
    ClientOptions o = options();
    o.buffered_body_limit = 1000; // the transfer waits for the reader
    HttpClient client(o);
    auto id = client.fetch("main", get("/api/app/stream?n=8&size=5000"));
    ASSERT_TRUE(id.ok());
    ASSERT_TRUE(client.send("main", id.value()).ok());
    std::string body = read_all(client, id.value(), 3000);
    // Eight blocks of 5000 bytes make 40000, forty times the buffer limit set above.
    ASSERT_EQ(body.size(), 40000u);
    // Block i must consist of the digit i alone: bytes 15000 to 19999 are all '3'. Lost, repeated
    // or swapped data would break one of the comparisons.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(body.substr(i * 5000, 5000), std::string(5000, char('0' + i)));
}

TEST_F(HttpClientTest, AddressesOutsideTheScopeAreRefusedBeforeAnyConnection)
{
    HttpClient client(options());
    // One address per reason: a path outside the prefix, another host name, plain HTTP, and a dot
    // segment that turns "/api/app/../admin" into "/api/admin".
    for (std::string address : {service.origin() + "/admin", "https://localhost:" + std::to_string(service.port()) + "/api/app/echo",
                                "http://127.0.0.1:" + std::to_string(service.port()) + "/api/app/echo",
                                service.origin() + "/api/app/../admin"}) {
        Request r;
        r.url = address;
        auto id = client.fetch("main", r);
        ASSERT_FALSE(id.ok()) << address;
        // The message quotes the address as the caller wrote it, with its ".." still in place.
        EXPECT_EQ(id.error().message, scope_refusal_text(address));
    }
    EXPECT_EQ(times_seen(client, "/admin"), 0);
    EXPECT_EQ(times_seen(client, "/api/app/echo"), 0);
}

TEST_F(HttpClientTest, RedirectsAreFollowedWithinTheScopeAndRefusedOutsideIt)
{
    HttpClient client(options());
    std::string inside = service.origin() + "/api/app/echo";
    // The starting address is inside the scope, and so is the target, so send follows the hop and
    // answers with the head of the final response.
    auto id = client.fetch("main", get("/api/app/redirect?status=303&to=" + inside));
    ASSERT_TRUE(id.ok());
    auto head = client.send("main", id.value());
    ASSERT_TRUE(head.ok()) << head.error().message;
    EXPECT_EQ(head.value().status, 200);
    EXPECT_EQ(head.value().url, inside);
    EXPECT_EQ(nlohmann::json::parse(read_all(client, id.value()))["method"], "GET");

    // To a path, a host and a scheme the scope refuses: the hop fails and the target is never asked.
    for (std::string target : {service.origin() + "/private", "https://localhost:" + std::to_string(service.port()) + "/api/app/hidden",
                               "http://127.0.0.1:" + std::to_string(service.port()) + "/api/app/plain"}) {
        // Here fetch succeeds, since only the first address is known at that point; the refusal
        // comes out of send, once the service has named the target.
        auto refused = client.fetch("main", get("/api/app/redirect?status=302&to=" + target));
        ASSERT_TRUE(refused.ok());
        auto answer = client.send("main", refused.value());
        ASSERT_FALSE(answer.ok()) << target;
        EXPECT_EQ(answer.error().message, scope_refusal_text(target));
    }
    // The targets use paths of their own because "/api/app/echo" was already requested above and
    // could no longer show a count of zero.
    EXPECT_EQ(times_seen(client, "/private"), 0);
    EXPECT_EQ(times_seen(client, "/api/app/hidden"), 0);
    EXPECT_EQ(times_seen(client, "/api/app/plain"), 0);
}

TEST_F(HttpClientTest, RedirectLimitsAndManualRedirects)
{
    HttpClient client(options());
    Request manual = get("/api/app/redirect?status=302&to=/api/app/echo");
    // Zero does not make a redirect an error: the 302 itself is handed back, with its own body.
    manual.max_redirections = 0;
    auto id = client.fetch("main", manual);
    ASSERT_TRUE(id.ok());
    auto head = client.send("main", id.value());
    ASSERT_TRUE(head.ok());
    EXPECT_EQ(head.value().status, 302);
    EXPECT_EQ(read_all(client, id.value()), "moved");

    // A chain longer than allowed fails.
    Request loop = get("/api/app/redirect?status=302&to=/api/app/redirect%3Fstatus%3D302%26to%3D/api/app/echo");
    // The escaped "?", "=" and "&" keep the inner query inside the outer "to" value. The first
    // answer leads to a second redirect and that one to the echo, so two hops are needed where one
    // is allowed.
    loop.max_redirections = 1;
    auto looped = client.fetch("main", loop);
    ASSERT_TRUE(looped.ok());
    auto answer = client.send("main", looped.value());
    ASSERT_FALSE(answer.ok());
    EXPECT_NE(answer.error().message.find("too many redirects"), std::string::npos);
}

TEST_F(HttpClientTest, CancelStopsAWaitingRequestAndIdsBelongToTheirWindow)
{
    HttpClient client(options());
    auto id = client.fetch("main", get("/api/app/hang"));
    ASSERT_TRUE(id.ok());
    // The wrong window gets an error and the request stays alive, as the send from "main" below
    // depends on it.
    EXPECT_FALSE(client.send("overlay-boj", id.value()).ok());
    EXPECT_FALSE(client.cancel("overlay-boj", id.value()).ok());

    // Filled by the waiting thread and read only after join, so the two threads never touch it at
    // once.
    std::optional<Result<ResponseHead>> waited;
    std::thread waiter([&] { waited.emplace(client.send("main", id.value())); });
    // Gives the thread time to be waiting inside send, so that cancel has to wake it and does not
    // simply arrive first.
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(client.cancel("main", id.value()).ok());
    waiter.join();
    ASSERT_FALSE(waited->ok());
    EXPECT_EQ(waited->error().message, cancelled_text());
    EXPECT_EQ(client.open_count(), 0u);

    // A body can be given up half read.
    auto streamed = client.fetch("main", get("/api/app/stream?n=50&size=10"));
    ASSERT_TRUE(streamed.ok());
    ASSERT_TRUE(client.send("main", streamed.value()).ok());
    ASSERT_TRUE(client.read_body("main", streamed.value(), 5).ok());
    EXPECT_TRUE(client.cancel_body("main", streamed.value()).ok());
    EXPECT_FALSE(client.read_body("main", streamed.value(), 5).ok());

    // A closed window's requests stop.
    auto other = client.fetch("overlay-boj", get("/api/app/hang"));
    ASSERT_TRUE(other.ok());
    // No send was made for this request, so closing the window must also end one that nobody waits
    // for. The count of zero covers the half-read stream above too.
    client.close_owner("overlay-boj");
    EXPECT_EQ(client.open_count(), 0u);
}

TEST_F(HttpClientTest, TimeOutsAndAnUntrustedCertificateFail)
{
    ClientOptions o = options();
    // The service keeps "/api/app/hang" open without answering, so this limit is what ends the
    // wait.
    o.stall_timeout = 1s;
    HttpClient client(o);
    auto id = client.fetch("main", get("/api/app/hang"));
    ASSERT_TRUE(id.ok());
    auto head = client.send("main", id.value());
    ASSERT_FALSE(head.ok());
    EXPECT_NE(head.error().message.find("error sending request"), std::string::npos) << head.error().message;

    // Nothing on a closed port: the connection fails, the call answers.
    Request closed;
    closed.url = "https://127.0.0.1:1/x";
    ClientOptions any = o;
    // Admits whatever parses. The usual scope would already refuse this address in fetch, and the
    // connection would never be tried.
    any.check = [](std::string_view a) { return parse_url(a); };
    HttpClient other(any);
    auto refused = other.fetch("main", closed);
    ASSERT_TRUE(refused.ok());
    EXPECT_FALSE(other.send("main", refused.value()).ok());

    // Without the test's trust anchor the service's certificate is not accepted.
    ClientOptions plain = options();
    // The scope is unchanged, so fetch still succeeds and the failure belongs to the TLS
    // connection made by send.
    plain.extra_ca_file.clear();
    HttpClient strict(plain);
    auto untrusted = strict.fetch("main", get("/api/app/echo"));
    ASSERT_TRUE(untrusted.ok());
    auto answer = strict.send("main", untrusted.value());
    ASSERT_FALSE(answer.ok());
}

TEST_F(HttpClientTest, FetchWholeGathersTheBodyWithinItsLimit)
{
    HttpClient client(options());
    // Four blocks of 100 bytes fill the limit of 400 exactly and pass; five make 500 and fail.
    // Both requests must be released, the failed one included.
    auto whole = fetch_whole(client, get("/api/app/stream?n=4&size=100"), 400);
    ASSERT_TRUE(whole.ok()) << whole.error().message;
    EXPECT_EQ(whole.value().body.size(), 400u);
    auto too_big = fetch_whole(client, get("/api/app/stream?n=5&size=100"), 400);
    EXPECT_FALSE(too_big.ok());
    EXPECT_EQ(client.open_count(), 0u);
}

} // namespace
} // namespace zv::http
