// The capture through `zv-zachyt`, as the Linux program captures: the helper
// beside the test programs, started in a network namespace of the test.

#include "boj/zachyt/capture_helper.hpp"
#include "boj/zachyt/helper_capture.hpp"
#include "boj/zpracovani/capture_run.hpp"
#include "platforma/pomocnik_zachytu.hpp"
#include "platforma/spusteni_programu.hpp"
#include "podpora/docasna_slozka.hpp"
#include "podpora/channel_packets.hpp"
#include "podpora/fake_app.hpp"
#include "podpora/sitove_prostory.hpp"
#include "prikazy/prikazy_cteni.hpp"
#include "stav/boj.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace zv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace zv::test;

// Only works out the path; SetUp checks that a file is there.
fs::path helper() { return platforma::capture_helper_path().value(); }

// Process ids of this process's children running the helper.
std::vector<int> helper_children()
{
    std::vector<int> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // In /proc the folders named by digits alone are the processes.
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit))
            continue;
        // A process can end between the listing and this read. The line then stays empty, no
        // bracket is found and the entry is passed over.
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The process name stands in brackets and may itself hold spaces or brackets, so the
        // fields are counted from the last one. In "812 (zv-zachyt) S 640" close + 2 lands on the
        // state S, and the parent id 640 follows.
        auto close = line.rfind(')');
        if (close == std::string::npos || line.find("(zv-zachyt)") == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        // A process in state Z has ended and only waits to be collected by its parent, so it does
        // not count as running.
        if (parent == ::getpid() && state != 'Z')
            found.push_back(std::stoi(name));
    }
    return found;
}

bool has_thread_starting(const std::string& prefix)
{
    auto names = thread_names_of_this_process();
    // rfind from position 0 can match only at the start of the name, so this asks for a prefix.
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return n.rfind(prefix, 0) == 0; });
}

// Milliseconds until no thread with the prefix is left and no helper runs; gives up after five seconds.
long long ms_until_ended(const std::string& prefix)
{
    auto start = std::chrono::steady_clock::now();
    // Both must be gone, the threads and the helper process. After giving up, the result is 5000
    // or a little more, which the tests' limit of 1000 turns into a failure.
    while (std::chrono::steady_clock::now() - start < 5s && (has_thread_starting(prefix) || !helper_children().empty()))
        std::this_thread::sleep_for(5ms);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Fixture for a capture inside a fresh pair of network namespaces. SetUp enters side a before
// anything starts, so the helper, as a child, inherits that namespace. The tests talk between
// sides a and b and compare what the channel delivers with what was sent.
class HelperLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each missing condition skips the test instead of failing it. GTEST_SKIP returns from
        // SetUp at once, so the later members stay empty.
        if (::geteuid() != 0)
            GTEST_SKIP() << "live capture needs root (network namespaces)";
        if (!fs::exists(helper()))
            GTEST_SKIP() << "no capture helper at " << helper();
        std::string why_not;
        m_namespaces = NamespacePair::make(why_not);
        if (!m_namespaces)
            GTEST_SKIP() << why_not;
        m_inside = std::make_unique<InNamespace>(m_namespaces->fd_a());
        if (!m_inside->ok())
            GTEST_SKIP() << "cannot enter the test namespace";
    }
    // The order matters: the stop flag first, then the wait for the reader and the helper to end,
    // then leaving the namespace, and the pair last. It also runs after a skip, when both pointers
    // are still empty and reset() does nothing.
    void TearDown() override
    {
        if (m_stop)
            m_stop->store(true);
        ms_until_ended("boj-");
        m_inside.reset();
        m_namespaces.reset();
    }

    Result<std::size_t> start(const std::string& source)
    {
        auto started = start_helper_capture(os_capture_system(),
                                            HelperCaptureStart{helper(), source, m_stop, m_channel.sender, m_dropped, m_failure});
        // The fixture gives up its own sender, so that the capture holds the only one left.
        // Otherwise the channel would never disconnect when the reader ends, and the tests wait
        // for just that.
        m_channel.sender.release();
        return started;
    }

    struct Captured {
        std::vector<TcpSegmentView> to_server, to_client;
        std::set<std::uint32_t> link_types;
    };

    // Receives until both directions of the conversation arrived or nothing comes for a second.
    Captured collect(Ipv4Address server, std::uint16_t port, const Conversation& conversation)
    {
        Captured c;
        std::size_t to_server = 0, to_client = 0;
        // Counts payload bytes, not packets, so segments without data, such as plain
        // acknowledgements, do not bring the end nearer.
        while (to_server < conversation.client_sends.size() || to_client < conversation.server_sends.size()) {
            auto r = receive_packet(m_channel.receiver, 1s);
            // A quiet second or a closed channel also ends the loop. No failure is raised here;
            // the caller's comparison of the bytes shows what is missing.
            if (r.status != ReceivedSlab::Status::Packets)
                break;
            auto segment = read_tcp_segment(r.packet.link_type, r.packet.data);
            if (!segment)
                continue;
            // Other traffic of the namespace can arrive on the same channel, so only segments with
            // this server's address and port at one end are kept.
            if (!((segment->destination == server && segment->destination_port == port)
                  || (segment->source == server && segment->source_port == port)))
                continue;
            c.link_types.insert(r.packet.link_type);
            // The server's port as the destination means client to server; anything else that
            // passed the filter is a reply.
            if (segment->destination_port == port) {
                to_server += segment->payload.size();
                c.to_server.push_back(std::move(*segment));
            } else {
                to_client += segment->payload.size();
                c.to_client.push_back(std::move(*segment));
            }
        }
        return c;
    }

    std::unique_ptr<NamespacePair> m_namespaces;
    std::unique_ptr<InNamespace> m_inside;
    StopFlag m_stop = std::make_shared<std::atomic<bool>>(false);
    DroppedCounter m_dropped = std::make_shared<std::atomic<std::uint64_t>>(0);
    // Stays empty unless the source ends by itself; a requested stop must leave it empty.
    SourceFailure m_failure = std::make_shared<Locked<std::optional<std::string>>>();
    PacketChannel m_channel = make_packet_channel();
};

TEST_F(HelperLive, BothSourcesDeliverAConnectionByteForByteAndStopWithinASecond)
{
    struct Case {
        const char* source;
        std::uint16_t port;
        std::uint32_t link_type;
        const char* thread;
    };
    // The two sources hand over the same kind of conversation with different link types, 101 and
    // 1, and read_tcp_segment has to find the TCP segment in both. Each has a port of its own, so
    // nothing left from the first run is counted in the second.
    const Case cases[] = {
        {"vlastni", 47210, 101, "boj-vlastni-0"},
        {"npcap", 47211, 1, "boj-npcap-0"},
    };
    for (const auto& c : cases) {
        // The first source leaves its flag set and its channel without a sender, so the second
        // needs new ones. m_dropped and m_failure carry over and must still be 0 and empty at the
        // end.
        m_stop = std::make_shared<std::atomic<bool>>(false);
        m_channel = make_packet_channel();
        auto started = start(c.source);
        ASSERT_TRUE(started.ok()) << c.source << ": " << started.error().message;
        EXPECT_GE(started.value(), 2u) << c.source;
        EXPECT_TRUE(has_thread_starting(c.thread)) << c.source;
        EXPECT_EQ(helper_children().size(), 1u) << c.source;

        const Conversation conversation{generated_game_stream(11, 50), generated_game_stream(12, 70)};
        auto failure = run_tcp_conversation(m_namespaces->fd_a(), m_namespaces->fd_b(), address_b, c.port, conversation);
        ASSERT_FALSE(failure) << *failure;
        auto got = collect(address_b, c.port, conversation);
        // join_payloads also tells how much came repeated. The sum must be 0, so a segment
        // delivered twice fails the test even when the joined bytes are right.
        auto [to_server, repeated_up] = join_payloads(got.to_server);
        auto [to_client, repeated_down] = join_payloads(got.to_client);
        EXPECT_EQ(to_server, conversation.client_sends) << c.source;
        EXPECT_EQ(to_client, conversation.server_sends) << c.source;
        EXPECT_EQ(repeated_up + repeated_down, 0u) << c.source;
        EXPECT_EQ(got.link_types, std::set<std::uint32_t>{c.link_type}) << c.source;
        EXPECT_EQ(m_dropped->load(), 0u) << c.source;

        m_stop->store(true);
        EXPECT_LT(ms_until_ended(c.thread), 1000) << c.source;
        // The reader let go of its sender, and a stop is no failure.
        auto last = m_channel.receiver.receive_for(1s);
        // Packets queued before the stop come out first and are passed over. A timeout after them
        // would mean that a sender is still held somewhere.
        while (last.status == ReceivedSlab::Status::Packets)
            last = m_channel.receiver.receive_for(1s);
        EXPECT_EQ(last.status, ReceivedSlab::Status::Disconnected) << c.source;
        EXPECT_FALSE(m_failure->copy().value()) << c.source;
    }
}

// Adds a Boj with its files in a temporary folder, so that the capture is driven by the start,
// stop and status commands instead of by the reader alone. The base still supplies the namespaces;
// its own channel and flag are not used by these runs.
class HelperRunLive : public HelperLive {
protected:
    void SetUp() override
    {
        HelperLive::SetUp();
        // A skip in the base returns only from the base's SetUp, so it has to be asked about here.
        // m_boj then stays empty, which TearDown and wait_for_end both allow for.
        if (IsSkipped())
            return;
        m_boj = std::make_unique<Boj>(BojSetup{m_dir.path() / "nahravky-boje", m_dir.path() / "historie-boje.json", {}, {}});
        fs::create_directories(m_dir.path() / "nahravky-boje");
    }
    void TearDown() override
    {
        // The run is stopped and waited for before the base leaves and removes the namespaces in
        // which its helper works.
        if (m_boj)
            prikazy::boj_zastav(*m_boj);
        wait_for_end();
        HelperLive::TearDown();
    }

    long long wait_for_end()
    {
        auto start = std::chrono::steady_clock::now();
        // Gives up after five seconds, like ms_until_ended, and returns at once when there is no
        // run. Only the running flag is watched; the threads and the helper need their own wait.
        while (m_boj && m_boj->running->load() && std::chrono::steady_clock::now() - start < 5s)
            std::this_thread::sleep_for(5ms);
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    }

    TempFolder m_dir;
    FakeApp m_app;
    std::unique_ptr<Boj> m_boj;
};

TEST_F(HelperRunLive, AStartedRunCountsTheConnectionsPacketsAndEndsAtAStop)
{
    auto answer = prikazy::boj_spust_with(m_app, *m_boj, system_capture_environment());
    ASSERT_TRUE(answer.ok) << answer.text;
    auto status = m_boj->status->copy().value();
    EXPECT_TRUE(status.bezi);
    EXPECT_EQ(status.zdroj, std::optional<std::string>("vlastni"));
    EXPECT_EQ(status.adapteru, 2u);
    auto asked = nlohmann::json::parse(prikazy::boj_stav_with(*m_boj, system_capture_environment()).text);
    // Both are expected to be true here, where SetUp made sure of root and of a helper file.
    EXPECT_TRUE(asked["spravce"].get<bool>());
    EXPECT_TRUE(asked["npcap"].get<bool>());

    const Conversation conversation{generated_game_stream(13, 20), generated_game_stream(14, 20)};
    ASSERT_FALSE(run_tcp_conversation(m_namespaces->fd_a(), m_namespaces->fd_b(), address_b, 47212, conversation));
    auto start = std::chrono::steady_clock::now();
    // Waits up to three seconds for the first packets to show in the status. Running out of time
    // is no failure yet, as the count is checked again after the stop.
    while (m_boj->status->copy()->paketu == 0 && std::chrono::steady_clock::now() - start < 3s)
        std::this_thread::sleep_for(10ms);
    // The count is published with the tick; the run holds them already.
    prikazy::boj_zastav(*m_boj);
    // The flag and the threads are checked one after the other, since a cleared running flag alone
    // does not show that the threads and the helper are gone.
    EXPECT_LT(wait_for_end(), 1000);
    EXPECT_LT(ms_until_ended("boj-"), 1000);
    status = m_boj->status->copy().value();
    EXPECT_FALSE(status.bezi);
    EXPECT_FALSE(status.chyba);
    EXPECT_GT(status.paketu, 0u);
}

TEST_F(HelperRunLive, AHelperKilledMidCaptureEndsTheRunWithAnError)
{
    auto answer = prikazy::boj_spust_with(m_app, *m_boj, system_capture_environment());
    ASSERT_TRUE(answer.ok) << answer.text;
    const Conversation conversation{generated_game_stream(15, 10), generated_game_stream(16, 10)};
    ASSERT_FALSE(run_tcp_conversation(m_namespaces->fd_a(), m_namespaces->fd_b(), address_b, 47213, conversation));

    auto children = helper_children();
    // Must be an ASSERT, as children[0] is used next.
    ASSERT_EQ(children.size(), 1u);
    // SIGKILL cannot be caught, so the helper has no chance to report anything. The run must
    // notice the end by itself, and the signal number 9 comes back in the error text.
    ASSERT_EQ(::kill(children[0], SIGKILL), 0);

    EXPECT_LT(wait_for_end(), 1000);
    EXPECT_LT(ms_until_ended("boj-"), 1000);
    auto status = m_boj->status->copy().value();
    EXPECT_FALSE(status.bezi);
    EXPECT_EQ(status.chyba, std::optional<std::string>("kod:interni|the capture helper zv-zachyt ended (killed by signal 9)"));

    // The next start works again.
    answer = prikazy::boj_spust_with(m_app, *m_boj, system_capture_environment());
    EXPECT_TRUE(answer.ok) << answer.text;
}

// The helper's contract, run as a user would run the file by hand.
struct HelperRun {
    // No process ends with -1 as its parent sees it, so a shell that did not start fails every
    // comparison of exit codes.
    int exit_code = -1;
    std::string err;
};

HelperRun run_shell(const std::string& line)
{
    // The shell is needed for the redirections and pipes. The exit code of a pipeline is that of
    // its last command, which is the helper in the lines used here, so the result of printf or
    // head does not matter.
    auto ran = platforma::run_program("/bin/sh", {"-c", line});
    if (!ran)
        return {};
    return {ran.value().exit_code, ran.value().err};
}

// Single quotes keep spaces and other special signs in the path from the shell. This holds for
// paths without a single quote of their own.
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

TEST_F(HelperLive, RunUnprivilegedItSaysItLacksTheCapabilityAndEndsWithThree)
{
    // nobody, with no capability at all: the file carries none in the build folder.
    auto run = run_shell("setpriv --reuid=65534 --regid=65534 --clear-groups " + quoted(helper()) + " </dev/null");
    // The input is empty here too, yet the code differs from the plain "no input at all" case
    // below: the capability is checked before any command is read.
    EXPECT_EQ(run.exit_code, helper_exit_no_rights);
    EXPECT_EQ(run.err, std::string(helper_no_rights_text) + "\n");
    // root without cap_net_raw in its bounding set is no better.
    run = run_shell("setpriv --bounding-set=-net_raw --inh-caps=-net_raw " + quoted(helper()) + " </dev/null");
    // On exec, root gets the inheritable set together with the bounding set, so the capability has
    // to be taken out of both.
    EXPECT_EQ(run.exit_code, helper_exit_no_rights);
}

TEST_F(HelperLive, ItRefusesWhatIsOutsideItsContract)
{
    struct Case {
        const char* what;
        std::string shell;
        int exit_code;
        std::string err;
    };
    const std::string control = std::string(helper_control_text) + "\n";
    const std::string h = quoted(helper());
    // A wrong argument or control line is refused with a text on the error output, while a stop or
    // a closed input is a normal, silent end, with or without a start before it. The 200 zero
    // bytes hold no line end and must be refused for their length, not taken for an input that
    // closed.
    const Case cases[] = {
        {"an argument", h + " --vse </dev/null", helper_exit_refused, std::string(helper_arguments_text) + "\n"},
        {"a malformed first line", "printf 'start eth0\\n' | " + h + " >/dev/null", helper_exit_refused, control},
        {"a line too long", "head -c 200 /dev/zero | " + h + " >/dev/null", helper_exit_refused, control},
        {"a second start", "printf 'start vlastni\\nstart npcap\\n' | " + h + " >/dev/null", helper_exit_refused,
         control},
        {"a stop before any start", "printf 'stop\\n' | " + h, helper_exit_ended, ""},
        {"no input at all", h + " </dev/null", helper_exit_ended, ""},
        {"a start, then the input closes", "printf 'start vlastni\\n' | " + h + " >/dev/null", helper_exit_ended, ""},
    };
    for (const auto& c : cases) {
        auto run = run_shell(c.shell);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.what;
        EXPECT_EQ(run.err, c.err) << c.what;
    }
}

} // namespace
} // namespace zv
