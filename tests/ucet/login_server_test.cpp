/*
 * Runs the login callback server on its own thread against a real socket, with a replaceable
 * clock, and checks what clients and the event emitter see. The fixture opens a listener on a free
 * port, hands it to the thread and sets a flag when the server function returns. Tests send raw
 * requests, then wait for that flag before they check that the port is closed or count the final
 * events. A valid request ends the server, so a test that needs several answers sends the valid
 * one last. The fake clock drives the server's lifetime, while the receive time-out and the waits
 * in the tests run on real time.
 */
#include "ucet/login_server.hpp"

#include "podpora/recording_emitter.hpp"
#include "podpora/tcp_klient.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace zv {
namespace {

using namespace std::chrono_literals;
using test::http_exchange;
using test::status_line;

const std::string valid_request = "GET /zv-prihlaseni?code=abc&state=xyz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// A server on a real loopback port whose clock only moves when the test says so.
class LoginServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, so the number has to be read back from the
        // socket before a test can connect.
        auto listener = tcp_listen("127.0.0.1:0", 128);
        ASSERT_TRUE(listener.ok()) << listener.error().display();
        auto port = tcp_local_port(listener.value());
        ASSERT_TRUE(port.ok());
        m_port = port.value();
        // On a non-blocking listener an accept with nobody waiting returns at once, so it cannot
        // hold the thread while the clock moves on.
        ASSERT_TRUE(tcp_set_nonblocking(listener.value(), true).ok());

        LoginServerTiming timing;
        timing.receive_timeout = 300ms;
        // The lambda gets its own copy of the shared_ptr, so the clock lives as long as the timing
        // that reads it and does not depend on the fixture.
        auto clock = m_clock;
        timing.now = [clock] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(clock->load())); };
        // The listener is moved into the closure and moved out again on the thread, which is why
        // the lambda must be mutable. The flag is set after the server function returns, so a true
        // m_done means it no longer uses m_events.
        m_thread = std::thread([this, l = std::move(listener).value(), timing]() mutable {
            login_callback_server(std::move(l), m_events, timing);
            m_done = true;
        });
    }

    void TearDown() override
    {
        // Whatever the test left running ends at its next turn.
        advance(std::chrono::hours(1));
        // If an assertion in SetUp failed before the thread began, there is nothing to join.
        // Otherwise the join must happen here, because the thread uses members that are destroyed
        // after TearDown, and destroying a joinable std::thread terminates the process.
        if (m_thread.joinable())
            m_thread.join();
    }

    void advance(std::chrono::milliseconds by) { *m_clock += by.count(); }

    // Measures its limit on the real clock, since the fake one stands still while this waits. The
    // flag is read once more at the end, so a server that finishes right at the deadline still
    // counts.
    bool ends_within(std::chrono::milliseconds limit)
    {
        auto until = std::chrono::steady_clock::now() + limit;
        while (!m_done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(5ms);
        return m_done;
    }

    // Meaningful only after ends_within: while the listener is open, the kernel completes
    // connections even if the server is not accepting.
    bool refuses_connections() { return !tcp_connect(test::loopback_address(m_port)).ok(); }

    std::uint16_t m_port = 0;
    test::RecordingEmitter m_events;
    // Milliseconds, atomic because the test thread advances the value while the server thread
    // reads it.
    std::shared_ptr<std::atomic<std::int64_t>> m_clock = std::make_shared<std::atomic<std::int64_t>>(1'000'000);
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

TEST_F(LoginServerTest, ValidCallbackIsAnsweredEmittedOnceAndEndsTheServer)
{
    auto answer = http_exchange(m_port, valid_request);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK");
    EXPECT_NE(answer->find("Done – return to the ZV app."), std::string::npos);

    // The client can have its answer before the server thread has returned, so the port and the
    // events are checked only after this wait.
    ASSERT_TRUE(ends_within(5s));
    EXPECT_TRUE(refuses_connections());
    auto events = m_events.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "ucet-prihlaseni");
    EXPECT_EQ(events[0].payload, R"({"code":"abc","state":"xyz"})");
}

TEST_F(LoginServerTest, EveryOtherRequestGets400AndTheServerKeepsListening)
{
    const std::string v201(201, 'c');
    // The percent case would read "abc" if %63 were decoded, and it is still refused. The last
    // entry gives its length of 7 explicitly because it holds zero bytes, at which a plain C
    // string would be cut off.
    const std::pair<const char*, std::string> bad[] = {
        {"wrong path", "GET /prihlaseni?code=abc&state=xyz HTTP/1.1\r\n\r\n"},
        {"trailing slash", "GET /zv-prihlaseni/?code=abc&state=xyz HTTP/1.1\r\n\r\n"},
        {"no query", "GET /zv-prihlaseni HTTP/1.1\r\n\r\n"},
        {"missing state", "GET /zv-prihlaseni?code=abc HTTP/1.1\r\n\r\n"},
        {"empty code", "GET /zv-prihlaseni?code=&state=xyz HTTP/1.1\r\n\r\n"},
        {"201 characters", "GET /zv-prihlaseni?code=" + v201 + "&state=xyz HTTP/1.1\r\n\r\n"},
        {"character outside the set", "GET /zv-prihlaseni?code=ab%63&state=xyz HTTP/1.1\r\n\r\n"},
        {"POST", "POST /zv-prihlaseni?code=abc&state=xyz HTTP/1.1\r\nContent-Length: 0\r\n\r\n"},
        {"not HTTP at all", std::string("\x16\x03\x01\x02\x00\x01\x00", 7)},
    };
    for (const auto& [why, request] : bad) {
        auto answer = http_exchange(m_port, request);
        EXPECT_EQ(status_line(answer), "HTTP/1.1 400 Bad Request") << why;
        // EXPECT_EQ does not stop the test, so an exchange without an answer still gets here and
        // must not be dereferenced.
        if (answer) {
            EXPECT_NE(answer->find("Invalid request."), std::string::npos) << why;
        }
    }
    EXPECT_TRUE(m_events.events().empty());
    EXPECT_FALSE(m_done);

    // The same server now answers a valid request, which shows that none of the refused ones used
    // it up.
    EXPECT_EQ(status_line(http_exchange(m_port, valid_request)), "HTTP/1.1 200 OK");
    ASSERT_TRUE(ends_within(5s));
    EXPECT_EQ(m_events.events().size(), 1u);
}

TEST_F(LoginServerTest, OnlyTheFirst4096BytesOfARequestAreRead)
{
    // A long header after a valid line does not matter...
    std::string padded_header = "GET /zv-prihlaseni?code=abc&state=xyz HTTP/1.1\r\nX-Pad: " + std::string(8000, 'p') + "\r\n\r\n";
    // ...but a value that only completes past the limit is never seen.
    std::string line = "GET /zv-prihlaseni?pad=" + std::string(4096, 'p') + "&code=abc&state=xyz HTTP/1.1\r\n\r\n";

    // The text before the padding is 23 bytes, so "&code=" starts after byte 4119, beyond the 4096
    // that are read. This request goes first because the accepted one ends the server.
    EXPECT_EQ(status_line(http_exchange(m_port, line)), "HTTP/1.1 400 Bad Request");
    EXPECT_TRUE(m_events.events().empty());
    EXPECT_EQ(status_line(http_exchange(m_port, padded_header)), "HTTP/1.1 200 OK");
    ASSERT_TRUE(ends_within(5s));
    EXPECT_EQ(m_events.events().size(), 1u);
}

TEST_F(LoginServerTest, SilentClientGets400AfterTheReceiveTimeoutWhileTheNextWaits)
{
    auto silent = tcp_connect(test::loopback_address(m_port));
    ASSERT_TRUE(silent.ok());
    std::this_thread::sleep_for(50ms); // let the server take the silent one first
    // About 50 ms of the silent client's 300 ms are already gone here, which leaves roughly 250 ms
    // to wait. The bound of 200 ms below allows for some jitter.
    auto started = std::chrono::steady_clock::now();
    auto second = tcp_connect(test::loopback_address(m_port));
    ASSERT_TRUE(second.ok());
    ASSERT_TRUE(test::send_text(second.value(), valid_request));

    EXPECT_EQ(status_line(test::read_to_end(second.value())), "HTTP/1.1 200 OK");
    // The valid one was served only after the silent one had its time-out.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);
    // The silent socket was kept open all along, so its 400 can still be read after the second
    // client has been served.
    EXPECT_EQ(status_line(test::read_to_end(silent.value())), "HTTP/1.1 400 Bad Request");
    ASSERT_TRUE(ends_within(5s));
    EXPECT_EQ(m_events.events().size(), 1u);
}

TEST_F(LoginServerTest, StopsAcceptingOnceItsLifetimeHasPassed)
{
    // Answered at all means the server has read its start time.
    EXPECT_EQ(status_line(http_exchange(m_port, "GET / HTTP/1.1\r\n\r\n")), "HTTP/1.1 400 Bad Request");
    // The clock now stands at 299,999 ms after the start, one short of the limit. The single
    // millisecond added further down makes it exactly 300,000, so the test pins the limit as
    // "reached", not "exceeded". The refused request in between does not extend the lifetime.
    advance(300'000ms - 1ms);
    std::this_thread::sleep_for(250ms); // a few polls at the last millisecond
    EXPECT_FALSE(m_done);
    EXPECT_EQ(status_line(http_exchange(m_port, "GET / HTTP/1.1\r\n\r\n")), "HTTP/1.1 400 Bad Request");

    advance(1ms);
    ASSERT_TRUE(ends_within(5s));
    EXPECT_TRUE(refuses_connections());
    EXPECT_TRUE(m_events.events().empty());
}

TEST_F(LoginServerTest, ListensOnTheLoopbackAddress127001Only)
{
    EXPECT_FALSE(tcp_connect("127.0.0.2:" + std::to_string(m_port)).ok());
    EXPECT_FALSE(tcp_connect("[::1]:" + std::to_string(m_port)).ok());
    EXPECT_FALSE(m_done);
    EXPECT_EQ(status_line(http_exchange(m_port, valid_request)), "HTTP/1.1 200 OK");
}

TEST_F(LoginServerTest, RealHttpClientReadsBothAnswers)
{
    if (std::system("command -v curl >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "curl is not installed";
    // Returns the wait status from pclose together with everything the command printed. The status
    // is 0 only if the command exited with 0, and -1 stands for a pipe that could not be opened.
    auto run = [](const std::string& cmd) {
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p)
            return std::make_pair(-1, out);
        char buf[512];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        return std::make_pair(pclose(p), out);
    };
    // The body is thrown away, and curl prints the status, the number of body bytes and the
    // content type instead. The single quotes matter because the shell would otherwise treat the &
    // in the URL as an operator.
    std::string base = "curl -sS --max-time 10 -o /dev/null -w '%{http_code} %{size_download} %{content_type}' ";
    std::string url = "http://127.0.0.1:" + std::to_string(m_port) + "/zv-prihlaseni?code=abc";

    // curl fails on a Content-Length that does not match the body.
    auto [rc_post, post] = run(base + "-X POST '" + url + "&state=xyz'");
    EXPECT_EQ(rc_post, 0);
    // 216 and 255 are the body sizes in bytes, so a change to the text of either page has to be
    // matched here. The POST runs first because its 400 leaves the server up for the GET.
    EXPECT_EQ(post, "400 216 text/html; charset=utf-8");

    auto [rc_get, get] = run(base + "'" + url + "&state=xyz'");
    EXPECT_EQ(rc_get, 0);
    EXPECT_EQ(get, "200 255 text/html; charset=utf-8");
    ASSERT_TRUE(ends_within(5s));
    ASSERT_EQ(m_events.events().size(), 1u);
    EXPECT_EQ(m_events.events()[0].payload, R"({"code":"abc","state":"xyz"})");
}

} // namespace
} // namespace zv
