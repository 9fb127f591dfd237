/*
 * Runs a live capture end to end through the command layer, over a real TCP connection between two
 * network namespaces. The fixture enters one namespace, registers the states and turns a command
 * into a direct call that returns its answer. The test switches recording on, starts the capture,
 * sends a generated game stream and polls the status until enough frames are counted. It then
 * stops the run, waits for the running flag to drop, and only after that compares the recorded
 * file with tshark.
 */
#include "prikazy/dispatch.hpp"

#include "platforma/opravneni.hpp"
#include "podpora/fake_app.hpp"
#include "podpora/game_frame_builder.hpp"
#include "podpora/pcap_file_reader.hpp"
#include "podpora/sitove_prostory.hpp"
#include "podpora/tshark_fields.hpp"
#include "stav/boj.hpp"
#include "stav/poe2_watch.hpp"
#include "stav/state_registry.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

namespace zv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ProcessingLive : public ::testing::Test {
protected:
    // A skip returns early from here, yet TearDown still runs. It then finds m_boj null or m_dir
    // empty, and so has to test both.
    void SetUp() override
    {
        if (!is_elevated())
            GTEST_SKIP() << "live capture needs CAP_NET_RAW";
        std::string why_not;
        m_namespaces = test::NamespacePair::make(why_not);
        if (!m_namespaces)
            GTEST_SKIP() << why_not;
        m_inside = std::make_unique<test::InNamespace>(m_namespaces->fd_a());
        if (!m_inside->ok())
            GTEST_SKIP() << "cannot enter the test namespace";
        m_dir = fs::temp_directory_path() / ("zv-live-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_dir);
        m_boj = std::make_shared<Boj>(BojSetup{m_dir / "nahravky-boje", m_dir / "historie-boje.json", {}, {}});
        m_states.manage(m_boj);
        m_states.manage(std::make_shared<Poe2Watch>());
    }
    void TearDown() override
    {
        if (m_boj) {
            call("boj_zastav");
            // Waits at most 3 s (300 turns of 10 ms) for the run to end, since the folder it
            // records into is deleted below.
            for (int i = 0; i < 300 && m_boj->running->load(); ++i)
                std::this_thread::sleep_for(10ms);
        }
        // Leave the namespace before dropping the pair whose descriptor was used to enter it.
        m_inside.reset();
        m_namespaces.reset();
        if (!m_dir.empty())
            fs::remove_all(m_dir);
    }

    CommandAnswer call(const std::string& name, nlohmann::json args = nlohmann::json::object())
    {
        CommandAnswer out;
        // The reply lambda writes to a local by reference, so it must run before this function
        // returns. Running tasks on the spot keeps the answer within the call.
        DispatchEnvironment env{m_states, m_app, [](std::function<void()> t) { t(); }};
        dispatch_command(env, CommandCall{name, std::move(args), {}, "main", [&](CommandAnswer a) { out = std::move(a); }});
        return out;
    }

    nlohmann::json status()
    {
        auto a = call("boj_stav");
        // EXPECT rather than ASSERT, since ASSERT returns without a value and would not compile in
        // this function.
        EXPECT_TRUE(a.ok) << a.text;
        return nlohmann::json::parse(a.text);
    }

    std::unique_ptr<test::NamespacePair> m_namespaces;
    std::unique_ptr<test::InNamespace> m_inside;
    fs::path m_dir;
    std::shared_ptr<Boj> m_boj;
    StateRegistry m_states;
    test::FakeApp m_app;
};

TEST_F(ProcessingLive, GameTrafficShowsInTheStatusAndInTheRecording)
{
    ASSERT_EQ(call("boj_nahravat", {{"zap", true}}).text, "null");
    auto started = call("boj_spust");
    ASSERT_TRUE(started.ok) << started.text;
    ASSERT_EQ(started.text, "null");
    auto s = status();
    ASSERT_TRUE(s["bezi"].get<bool>());
    EXPECT_EQ(s["zdroj"], "vlastni");
    std::this_thread::sleep_for(200ms);

    const auto now_ms = static_cast<std::int64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    test::Conversation talk;
    for (int i = 0; i < 3; ++i) {
        auto sync = test::time_sync_frame(now_ms);
        talk.server_sends.insert(talk.server_sends.end(), sync.begin(), sync.end());
    }
    auto rest = test::generated_game_stream(7, 200);
    talk.server_sends.insert(talk.server_sends.end(), rest.begin(), rest.end());
    // The server side lives in this namespace and keeps the connection open
    // while the status is read; the client reads from the other namespace.
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(7777);
    at.sin_addr.s_addr = htonl(0x0A4D0001);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    // Listening starts before the client thread does, so its connect cannot come too early and be
    // refused.
    ASSERT_EQ(::listen(listener, 1), 0);
    // Written by the client thread and read only after the join, so it needs no lock.
    std::size_t client_got = 0;
    std::thread client([&] {
        // A network namespace is a property of the thread, so the client has to enter the other
        // one itself.
        test::InNamespace inside_b(m_namespaces->fd_b());
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) {
            char buf[4096];
            for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
                client_got += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
    int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    // send may take only part of the data. MSG_NOSIGNAL turns a lost connection into an error
    // return instead of a SIGPIPE.
    for (std::size_t sent = 0; sent < talk.server_sends.size();) {
        ssize_t n = ::send(peer, talk.server_sends.data() + sent, talk.server_sends.size() - sent, MSG_NOSIGNAL);
        ASSERT_GT(n, 0);
        sent += static_cast<std::size_t>(n);
    }

    nlohmann::json seen;
    // Allows up to 6 s (60 turns of 100 ms) for the frames to be counted, and ends early once they
    // are.
    for (int i = 0; i < 60; ++i) {
        seen = status();
        if (!seen["spojeni"].is_null() && seen["ramcu"].get<std::uint64_t>() > 200)
            break;
        std::this_thread::sleep_for(100ms);
    }
    ::close(peer);
    ::close(listener);
    // The client reads until the end of the stream, so the join can finish only after peer is
    // closed.
    client.join();
    EXPECT_EQ(client_got, talk.server_sends.size());
    EXPECT_TRUE(seen["bezi"].get<bool>());
    ASSERT_FALSE(seen["spojeni"].is_null()) << seen.dump();
    // rfind at position 0 tests for a prefix. The client's port is picked by the system, so the
    // text is compared only up to it.
    EXPECT_EQ(seen["spojeni"].get<std::string>().rfind("10.77.0.1:7777 \u2192 10.77.0.2:", 0), 0u) << seen.dump();
    EXPECT_GT(seen["paketu"].get<std::uint64_t>(), 3u);
    EXPECT_GT(seen["ramcu"].get<std::uint64_t>(), 200u);
    ASSERT_TRUE(seen["nahravka"].is_string()) << seen.dump();

    ASSERT_EQ(call("boj_zastav").text, "null");
    for (int i = 0; i < 300 && m_boj->running->load(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(m_boj->running->load());
    EXPECT_FALSE(status()["bezi"].get<bool>());

    // The name comes from the status read during the run, because a status after the end need not
    // name a file any more.
    const fs::path recording = m_boj->recordings_folder / seen["nahravka"].get<std::string>();
    ASSERT_TRUE(fs::exists(recording));
    if (!test::tshark_present())
        GTEST_SKIP() << "tshark is not installed";
    auto facts = test::tshark_facts(recording.string());
    std::size_t from_server = 0;
    for (const auto& f : facts)
        if (f && f->source == "10.77.0.1" && f->sport == "7777")
            ++from_server;
    EXPECT_GT(from_server, 0u);
    // Every record reads the same in tshark and in our own decoder.
    auto file = test::read_pcap_file(recording.string());
    // Records are paired by index below, so the counts must agree first.
    ASSERT_EQ(file.records.size(), facts.size());
    for (std::size_t i = 0; i < facts.size(); ++i)
        EXPECT_EQ(facts[i], test::our_facts(file.link_type, file.records[i].bytes)) << i;
}

} // namespace
} // namespace zv
