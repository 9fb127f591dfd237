/*
 * Runs the real capture against TCP conversations inside a pair of network namespaces and compares
 * what arrives on the channel with what was sent. The fixture enters one namespace before the test
 * body runs, start_capture gives the fixture's only sender away, a conversation makes traffic, and
 * collect sorts the received segments by direction for one source index. A capture ends through
 * the stop flag or through the loss of its receiver, and the tests watch that end by looking for
 * thread names. Without the needed rights or namespaces the tests skip instead of failing.
 */
#include "boj/zachyt/capture_addresses.hpp"
#include "boj/zachyt/raw_socket_capture.hpp"
#include "platforma/opravneni.hpp"
#include "podpora/sitove_prostory.hpp"

#include "podpora/channel_packets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace zv {
namespace {

using namespace std::chrono_literals;
using namespace zv::test;

// Microseconds since the epoch, the unit of capture_time, so two readings taken around a
// conversation bracket its packets.
std::uint64_t wall_clock_us()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

bool has_thread_starting(const std::vector<std::string>& names, const std::string& prefix)
{
    // rfind with position 0 can match only at the start, so a name that merely contains the prefix
    // does not count.
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return n.rfind(prefix, 0) == 0; });
}

// Milliseconds until no thread of this process carries a name with one of
// these prefixes; gives up after five seconds.
long long wait_until_threads_end(const std::vector<std::string>& prefixes)
{
    // The steady clock keeps a change of the system time from stretching or cutting the wait.
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 5s) {
        auto names = thread_names_of_this_process();
        if (std::none_of(prefixes.begin(), prefixes.end(), [&](auto& p) { return has_thread_starting(names, p); }))
            break;
        std::this_thread::sleep_for(5ms);
    }
    // Giving up shows as a result of about 5000 or more, so a caller that expects less than 1000
    // fails without a separate timeout signal.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// The threads name themselves once they run; waits until count names with
// the prefix show or a second passed.
std::vector<std::string> thread_names_when(std::size_t count, const std::string& prefix)
{
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        auto names = thread_names_of_this_process();
        auto with_prefix = std::count_if(names.begin(), names.end(), [&](auto& n) { return n.rfind(prefix, 0) == 0; });
        // On a timeout the names found so far are returned as they are; the caller's own
        // expectations then tell which thread is absent.
        if (static_cast<std::size_t>(with_prefix) >= count || std::chrono::steady_clock::now() - start > 1s)
            return names;
        std::this_thread::sleep_for(5ms);
    }
}

class RawSocketLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at once and the test body is not run. TearDown still runs,
        // with one or both pointers null, which reset accepts.
        if (!is_elevated())
            GTEST_SKIP() << "live capture needs CAP_NET_RAW";
        std::string why_not;
        m_namespaces = NamespacePair::make(why_not);
        if (!m_namespaces)
            GTEST_SKIP() << why_not;
        // Has to follow the creation of the pair, because it is built from the pair's descriptor,
        // and has to precede the test body, whose adapter list and sockets belong to this
        // namespace.
        m_inside = std::make_unique<InNamespace>(m_namespaces->fd_a());
        if (!m_inside->ok())
            GTEST_SKIP() << "cannot enter the test namespace";
    }
    void TearDown() override
    {
        // The reverse of SetUp: the namespace is left before the pair that owns its descriptor
        // goes.
        m_inside.reset();
        m_namespaces.reset();
    }

    struct Captured {
        std::vector<TcpSegmentView> to_server, to_client;
        // The first packet replaces both starting values. With no packet at all, earliest stays at
        // the maximum and latest at 0.
        std::uint64_t earliest = ~0ull, latest = 0;
        std::size_t other_sources = 0;
    };

    // Receives until both directions of the conversation arrived on the
    // given source or nothing comes for a second.
    static Captured collect(PacketReceiver& receiver, std::uint64_t source, Ipv4Address server, std::uint16_t port,
                            const Conversation& conversation)
    {
        Captured c;
        std::size_t to_server = 0, to_client = 0;
        // Counts payload bytes and not segments, since TCP may split a stream at other places than
        // the sender did. The loop goes on until both directions have enough.
        while (to_server < conversation.client_sends.size() || to_client < conversation.server_sends.size()) {
            auto r = test::receive_packet(receiver, 1s);
            // A partial result is returned here, and the comparison of the joined payloads in the
            // test reports what is missing.
            if (r.status != test::ReceivedPacket::Status::Packets)
                break;
            auto segment = read_tcp_segment(r.packet.link_type, r.packet.data);
            if (!segment)
                continue;
            // Either end may be the server, so both directions pass; other traffic in the
            // namespace is skipped without being counted.
            bool ours = (segment->destination == server && segment->destination_port == port)
                        || (segment->source == server && segment->source_port == port);
            if (!ours)
                continue;
            // A segment of this conversation seen by another source is counted but adds nothing to
            // the byte totals, so it cannot end the loop in place of the expected one.
            if (r.packet.source_index != source || r.packet.link_type != link_type_raw_ip) {
                ++c.other_sources;
                continue;
            }
            c.earliest = std::min(c.earliest, r.packet.capture_time);
            c.latest = std::max(c.latest, r.packet.capture_time);
            // The port decides the direction because on loopback both ends can have the same
            // address.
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

    // The capture keeps the only senders, so the receiver learns when its
    // threads end.
    Result<std::size_t> start_capture()
    {
        auto started = start_raw_socket_capture(m_stop, m_channel.sender, m_dropped);
        m_channel.sender.release();
        return started;
    }

    // Declared before m_inside, so that the implicit destruction also ends m_inside first.
    std::unique_ptr<NamespacePair> m_namespaces;
    std::unique_ptr<InNamespace> m_inside;
    StopFlag m_stop = std::make_shared<std::atomic<bool>>(false);
    DroppedCounter m_dropped = std::make_shared<std::atomic<std::uint64_t>>(0);
    PacketChannel m_channel = make_packet_channel();
};

TEST_F(RawSocketLive, ListsOnlyUpAdaptersOutsideLinkLocalThenLoopback)
{
    auto adapters = list_network_adapters();
    ASSERT_TRUE(adapters.ok()) << adapters.error().display();
    auto find = [&](const std::string& name) {
        return std::find_if(adapters.value().begin(), adapters.value().end(), [&](auto& a) { return a.name == name; });
    };
    // Asserted before the iterator is dereferenced. The adapter is listed although it is down, so
    // leaving it out is the work of choose_capture_addresses.
    ASSERT_NE(find("zvdown0"), adapters.value().end());
    EXPECT_FALSE(find("zvdown0")->up);
    ASSERT_NE(find("lo"), adapters.value().end());
    EXPECT_TRUE(find("lo")->software_loopback);

    auto chosen = choose_capture_addresses(adapters.value());
    // The positions matter to the other tests: entry 0 is zva and entry 1 is loopback, and collect
    // is given these numbers as source indexes.
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].name, "zva");
    EXPECT_EQ(chosen[0].address, address_a);
    EXPECT_EQ(chosen[1].name, "loopback");
}

TEST_F(RawSocketLive, CapturesBothDirectionsOfAConnectionAndStopsWithinAFewHundredMilliseconds)
{
    auto started = start_capture();
    ASSERT_TRUE(started.ok()) << started.error().message;
    EXPECT_EQ(started.value(), 2u);

    // Two sources give two boj-vlastni threads, and boj-firewall makes the third name with this
    // prefix.
    auto names = thread_names_when(3, "boj-");
    for (const char* expected : {"boj-vlastni-0", "boj-vlastni-1", "boj-firewall"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;

    const Conversation conversation{generated_game_stream(1, 40), generated_game_stream(2, 60)};
    const std::uint64_t before = wall_clock_us();
    // The capture is already running here; a raw socket opened later would miss the start of the
    // conversation.
    auto failure = run_tcp_conversation(m_namespaces->fd_a(), m_namespaces->fd_b(), address_b, 47110, conversation);
    ASSERT_FALSE(failure) << *failure;
    auto got = collect(m_channel.receiver, 0, address_b, 47110, conversation);
    const std::uint64_t after = wall_clock_us();

    auto [to_server, repeated_up] = join_payloads(got.to_server);
    auto [to_client, repeated_down] = join_payloads(got.to_client);
    EXPECT_EQ(to_server, conversation.client_sends);
    EXPECT_EQ(to_client, conversation.server_sends);
    // No repeated bytes means that no segment with payload was handed over twice. The counts are
    // unsigned, so the sum is 0 only if both are.
    EXPECT_EQ(repeated_up + repeated_down, 0u);
    EXPECT_EQ(got.other_sources, 0u); // the loopback socket saw none of it
    EXPECT_GE(got.earliest, before);
    EXPECT_LE(got.latest, after);
    EXPECT_EQ(m_dropped->load(), 0u);

    m_stop->store(true);
    EXPECT_LT(wait_until_threads_end({"boj-vlastni-", "boj-firewall"}), 1000);
}

TEST_F(RawSocketLive, TheLoopbackEntrySeesALocalConnectionOnce)
{
    auto started = start_capture();
    ASSERT_TRUE(started.ok()) << started.error().message;

    const Conversation conversation{generated_game_stream(3, 30), generated_game_stream(4, 30)};
    auto failure =
        run_tcp_conversation(m_namespaces->fd_a(), m_namespaces->fd_a(), loopback_address, 47111, conversation);
    ASSERT_FALSE(failure) << *failure;
    // Both ends live in the same namespace and talk over the loopback address, so the packets are
    // expected from source 1 and none from the adapter's source 0.
    auto got = collect(m_channel.receiver, 1, loopback_address, 47111, conversation);

    auto [to_server, repeated_up] = join_payloads(got.to_server);
    auto [to_client, repeated_down] = join_payloads(got.to_client);
    EXPECT_EQ(to_server, conversation.client_sends);
    EXPECT_EQ(to_client, conversation.server_sends);
    // Loopback shows each datagram leaving and arriving; one copy is kept.
    EXPECT_EQ(repeated_up + repeated_down, 0u);
    EXPECT_EQ(got.other_sources, 0u);

    m_stop->store(true);
    EXPECT_LT(wait_until_threads_end({"boj-vlastni-", "boj-firewall"}), 1000);
}

TEST_F(RawSocketLive, AReceiverThatGoesEndsTheCaptureThreadsWithoutAStop)
{
    auto started = start_capture();
    ASSERT_TRUE(started.ok()) << started.error().message;
    // The stop flag stays false, so the missing receiver is the only reason for the capture
    // threads to end.
    m_channel.receiver.release();

    // The threads notice when they next offer a packet.
    const Conversation conversation{generated_game_stream(5, 3), generated_game_stream(6, 3)};
    // Each source needs a packet to notice. This conversation reaches the zva socket and the next
    // one the loopback socket; without both, one thread would have nothing to offer.
    ASSERT_FALSE(run_tcp_conversation(m_namespaces->fd_a(), m_namespaces->fd_b(), address_b, 47112, conversation));
    ASSERT_FALSE(run_tcp_conversation(m_namespaces->fd_a(), m_namespaces->fd_a(), loopback_address, 47113, conversation));
    // Only the capture threads are expected to end here. The firewall thread offers no packets, so
    // it gets the stop flag and a wait of its own below.
    EXPECT_LT(wait_until_threads_end({"boj-vlastni-"}), 1000);
    m_stop->store(true);
    wait_until_threads_end({"boj-firewall"});
}

} // namespace
} // namespace zv
