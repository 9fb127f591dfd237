/*
 * Checks how the capture starts and what one capture thread does, with scripted sockets in place
 * of real ones. FakeCaptureSystem supplies rights, adapters, sockets and threads and records the
 * tool runs and thread names, while CaptureRun holds the flag, counter and channel that the start
 * needs. The tests of a single thread mostly call raw_socket_capture_thread directly, with a
 * socket that fails once its script is used up, so the call returns and the channel can be read
 * afterwards. Where a test starts threads and then reads their names, it sets the stop flag and
 * joins first.
 */
#include "boj/zachyt/raw_socket_capture.hpp"

#include "boj/zachyt/capture_addresses.hpp"
#include "podpora/fake_capture_system.hpp"

#include "podpora/channel_packets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace zv {
namespace {

using namespace std::chrono_literals;
using test::FakeCaptureSystem;
using test::FakeRawSocket;
using test::ipv4_datagram;
using test::ScriptedReceive;

// The address of the first adapter, by which the socket callbacks tell that entry from the others.
// The server address below comes from a range reserved for documentation.
constexpr Ipv4Address own = {192, 168, 1, 20};
constexpr Ipv4Address server = {203, 0, 113, 9};

struct CaptureRun {
    StopFlag stop = std::make_shared<std::atomic<bool>>(false);
    DroppedCounter dropped = std::make_shared<std::atomic<std::uint64_t>>(0);
    PacketChannel channel = make_packet_channel(64, 1 << 20);

    std::vector<CapturedPacket> drain()
    {
        std::vector<CapturedPacket> got;
        for (auto r = test::receive_packet(channel.receiver, 0ms); r.status == test::ReceivedPacket::Status::Packets;
             r = test::receive_packet(channel.receiver, 0ms))
            got.push_back(std::move(r.packet));
        return got;
    }
};

// Ethernet becomes entry 0 and Wi-Fi entry 1. Loopback is tried as well, so socket callbacks have
// to answer for three addresses.
std::vector<NetworkAdapter> two_adapters()
{
    return {NetworkAdapter{"Ethernet", true, false, {own}}, NetworkAdapter{"Wi-Fi", true, false, {{10, 0, 0, 7}}}};
}

TEST(RawSocketCapture, WithoutRightsNothingHappens)
{
    FakeCaptureSystem system;
    system.elevated = false;
    // The adapters are in order, so the refusal can come only from the missing rights.
    system.adapters = two_adapters();
    CaptureRun run;
    auto started = start_raw_socket_capture(system, run.stop, run.channel.sender, run.dropped);
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().message, "aplikace neběží jako správce");
    // Neither a tool run nor a thread: the rights are checked before the firewall rule and the
    // watchdog.
    EXPECT_TRUE(system.tool_runs().empty());
    EXPECT_TRUE(system.thread_names().empty());
}

TEST(RawSocketCapture, AFailedEntryKeepsItsIndexInTheThreadNameAndThePackets)
{
    FakeCaptureSystem system;
    system.adapters = two_adapters();
    system.open_socket = [](const Ipv4Address& address) -> Result<std::unique_ptr<RawSocket>> {
        if (address == own)
            return Error::from_os(10013, "socket");
        if (address == loopback_address)
            return Error::from_os(10049, "bind");
        std::deque<ScriptedReceive> script;
        script.push_back({RawReceive::Kind::Datagram, ipv4_datagram({10, 0, 0, 7}, server), 1'700'000'000'000'001});
        return std::unique_ptr<RawSocket>(new FakeRawSocket(std::move(script)));
    };
    CaptureRun run;
    auto started = start_raw_socket_capture(system, run.stop, run.channel.sender, run.dropped);
    ASSERT_TRUE(started.ok()) << started.error().message;
    EXPECT_EQ(started.value(), 1u);

    // The packet comes from another thread, so the wait is generous; it ends as soon as the packet
    // is there.
    auto packet = test::receive_packet(run.channel.receiver, 5s);
    ASSERT_EQ(packet.status, test::ReceivedPacket::Status::Packets);
    // The index is the place in the list of entries, not among the opened sockets. Numbering only
    // the opened ones would give 0 here.
    EXPECT_EQ(packet.packet.source_index, 1u);
    EXPECT_EQ(packet.packet.link_type, 101u);
    EXPECT_EQ(packet.packet.capture_time, 1'700'000'000'000'001u);
    EXPECT_EQ(packet.packet.data, ipv4_datagram({10, 0, 0, 7}, server));

    // Set before the join, which would otherwise wait for threads that have no reason to end.
    run.stop->store(true);
    system.join_threads();
    auto names = system.thread_names();
    // The threads run side by side, so the comparison must not depend on the order in which their
    // names were recorded.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"boj-firewall", "boj-vlastni-1"}));
    // The rule went in once, TCP only, before any socket.
    auto runs = system.tool_runs();
    // Asserted, not expected, because the next lines index the second run, the one that adds the
    // rule.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1][2], "add");
    EXPECT_NE(std::find(runs[1].begin(), runs[1].end(), "protocol=tcp"), runs[1].end());
}

TEST(RawSocketCapture, WhenEveryEntryFailsOnlyTheFirstFailureIsReported)
{
    FakeCaptureSystem system;
    system.adapters = two_adapters();
    system.open_socket = [](const Ipv4Address& address) -> Result<std::unique_ptr<RawSocket>> {
        // Ethernet comes first and fails with its own code; Wi-Fi and loopback fail with another
        // one. The message can therefore show which failure was kept.
        if (address == own)
            return Error::from_os(10049, "bind");
        return Error::from_os(10022, "SIO_RCVALL");
    };
    CaptureRun run;
    auto started = start_raw_socket_capture(system, run.stop, run.channel.sender, run.dropped);
    ASSERT_FALSE(started.ok());
    // The part before the bar is a message key; the rest names the adapter, the failing call and
    // its code. Nothing of the later 10022 failures appears.
    EXPECT_EQ(started.error().message, "kod:adapter_nepustil|Ethernet: bind 10049");
    // A failed start can leave the watchdog running, as the next test shows by its thread name, so
    // the flag is set here too.
    run.stop->store(true);
}

TEST(RawSocketCapture, AnAdapterListFailureIsHandedUpAfterTheRuleAndWatchdog)
{
    FakeCaptureSystem system;
    system.adapters = Error::from_os(8, "GetAdaptersAddresses");
    CaptureRun run;
    auto started = start_raw_socket_capture(system, run.stop, run.channel.sender, run.dropped);
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().message, "GetAdaptersAddresses 8");
    // The same two runs as in a successful start, so the rule was already in when the adapter list
    // failed.
    EXPECT_EQ(system.tool_runs().size(), 2u);
    run.stop->store(true);
    system.join_threads();
    // No capture thread was started, since without the list there is no address to open a socket
    // for.
    EXPECT_EQ(system.thread_names(), std::vector<std::string>{"boj-firewall"});
}

TEST(RawSocketCapture, AThreadThatCannotStartStopsTheSourcesEarlierThreads)
{
    FakeCaptureSystem system;
    system.adapters = two_adapters();
    // Shared with the first entry's fake socket, so the test can see that socket closed after its
    // thread has ended.
    auto first_closed = std::make_shared<std::atomic<bool>>(false);
    system.open_socket = [&](const Ipv4Address& address) -> Result<std::unique_ptr<RawSocket>> {
        // The false keeps the socket from failing when its empty script is used up. The first
        // thread therefore ends only when it is told to, not by a socket error.
        return std::unique_ptr<RawSocket>(new FakeRawSocket({}, false, address == own ? first_closed : nullptr));
    };
    // Counts from 0: start 0 is the watchdog, 1 is boj-vlastni-0 and 2 is boj-vlastni-1, which
    // fails.
    system.failing_thread_start = 2; // watchdog, boj-vlastni-0, then this one
    CaptureRun run;
    auto started = start_raw_socket_capture(system, run.stop, run.channel.sender, run.dropped);
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().message, "kod:interni|Resource temporarily unavailable (os error 11)");

    // The capture's own flag stays for the other source; this source ended anyway.
    system.join_threads();
    // The flag was not set before the join either, so it cannot be what ended the first thread.
    EXPECT_FALSE(run.stop->load());
    EXPECT_TRUE(first_closed->load());
}

// Runs one capture thread on this test's thread until its socket fails.
struct ThreadRun {
    std::vector<CapturedPacket> packets;
    // Packets the channel refused. The two direction counters include these packets, so their sum
    // can exceed the number of packets received.
    std::uint64_t dropped = 0;
    std::uint64_t outgoing = 0;
    std::uint64_t incoming = 0;
    bool socket_closed = false;
};

// The batch is the number of scripted datagrams one receive returns. The channel is not read while
// the thread runs, so a small channel_entries makes it refuse packets in a predictable place.
ThreadRun run_capture_thread(std::deque<ScriptedReceive> script, Ipv4Address own_address,
                             std::size_t channel_entries = 64, std::size_t batch = 1)
{
    auto closed = std::make_shared<std::atomic<bool>>(false);
    auto channel = make_packet_channel(channel_entries, 1 << 20);
    auto counters = std::make_shared<DirectionCounters>();
    auto dropped = std::make_shared<std::atomic<std::uint64_t>>(0);
    // Runs to its end on the calling thread, so the counters need no waiting afterwards. The
    // argument holds the only reference made to the fake socket.
    raw_socket_capture_thread(RawCaptureThread{
        .socket = std::make_shared<FakeRawSocket>(std::move(script), true, closed, batch),
        .source_index = 4,
        .own_address = own_address,
        .sender = channel.sender,
        .stop = std::make_shared<std::atomic<bool>>(false),
        .source_stop = nullptr,
        .dropped = dropped,
        .counters = counters,
    });
    ThreadRun result;
    // No wait is needed, because everything the thread sent is queued by now; an empty channel
    // ends the loop.
    for (auto r = test::receive_packet(channel.receiver, 0ms); r.status == test::ReceivedPacket::Status::Packets;
         r = test::receive_packet(channel.receiver, 0ms))
        result.packets.push_back(std::move(r.packet));
    result.dropped = dropped->load();
    result.outgoing = counters->outgoing.load();
    result.incoming = counters->incoming.load();
    result.socket_closed = closed->load();
    return result;
}

TEST(RawSocketCaptureThread, KeepsOnlyTcpOverIpv4AndCountsDirections)
{
    auto short_one = ipv4_datagram(own, server);
    // One byte less than the smallest IPv4 header of 20 bytes.
    short_one.resize(19);
    auto ipv6 = ipv4_datagram(own, server);
    // The upper half of the first byte is the IP version, so this datagram claims version 6 while
    // the rest stays the same.
    ipv6[0] = 0x60;
    // The times name the datagrams. 2 is too short, 3 is not IPv4 and 4 carries protocol 17
    // instead of 6, so 1, 5, 6 and 7 remain. The empty receive in the middle must not end the
    // thread.
    std::deque<ScriptedReceive> script = {
        {RawReceive::Kind::Datagram, ipv4_datagram(own, server), 1},
        {RawReceive::Kind::Datagram, short_one, 2},
        {RawReceive::Kind::Datagram, ipv6, 3},
        {RawReceive::Kind::Datagram, ipv4_datagram(own, server, 17), 4},
        {RawReceive::Kind::Nothing, {}, 0},
        {RawReceive::Kind::Datagram, ipv4_datagram(server, own, 6, 0), 5},
        {RawReceive::Kind::Datagram, ipv4_datagram(server, {10, 9, 9, 9}), 6},
        {RawReceive::Kind::Datagram, ipv4_datagram(own, own), 7},
    };
    auto run = run_capture_thread(script, own);
    std::vector<std::uint64_t> times;
    for (const auto& p : run.packets) {
        times.push_back(p.capture_time);
        EXPECT_EQ(p.source_index, 4u);
        EXPECT_EQ(p.link_type, 101u);
    }
    EXPECT_EQ(times, (std::vector<std::uint64_t>{1, 5, 6, 7}));
    // A bare header of 20 bytes is kept whole; together with the 19 bytes above this pins the
    // lower limit.
    EXPECT_EQ(run.packets[1].data.size(), 20u);
    // A datagram from the own address to itself counts as outgoing only.
    EXPECT_EQ(run.outgoing, 2u);
    // Only datagram 5 is addressed to the own address from elsewhere. Datagram 6 goes between two
    // other addresses and is counted in neither direction, though it is kept.
    EXPECT_EQ(run.incoming, 1u);
    EXPECT_TRUE(run.socket_closed);

    // The loopback thread counts nothing.
    auto loopback = run_capture_thread(script, Ipv4Address{0, 0, 0, 0});
    EXPECT_EQ(loopback.packets.size(), 4u);
    EXPECT_EQ(loopback.outgoing + loopback.incoming, 0u);
}

TEST(RawSocketCaptureThread, AFullChannelCostsThePacketNotTheReading)
{
    std::deque<ScriptedReceive> script;
    for (std::uint64_t i = 0; i < 5; ++i)
        script.push_back({RawReceive::Kind::Datagram, ipv4_datagram(server, own), i});
    auto run = run_capture_thread(script, own, 2);
    // With one datagram per receive, 0 and 1 fill the two entries and 2, 3 and 4 are refused. The
    // oldest packets stay, and the reading goes on to the end of the script.
    ASSERT_EQ(run.packets.size(), 2u);
    EXPECT_EQ(run.packets[1].capture_time, 1u);
    EXPECT_EQ(run.dropped, 3u);
    EXPECT_EQ(run.incoming, 5u); // refused packets were still seen
}

TEST(RawSocketCaptureThread, AReceivesDatagramsTravelInOrderInOneSlabAndARefusedSlabCountsThemAll)
{
    std::deque<ScriptedReceive> script;
    // Each datagram is one byte longer than the one before, so a wrong boundary between neighbours
    // in a shared slab would show in the data.
    for (std::uint64_t i = 0; i < 7; ++i)
        script.push_back({RawReceive::Kind::Datagram, ipv4_datagram(server, own, 6, 8 + i), i});
    // Receives of 3, 3 and a partial 1.
    auto roomy = run_capture_thread(script, own, 64, 3);
    std::vector<std::uint64_t> times;
    for (const auto& p : roomy.packets) {
        times.push_back(p.capture_time);
        EXPECT_EQ(p.data, ipv4_datagram(server, own, 6, 8 + p.capture_time));
    }
    EXPECT_EQ(times, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(roomy.dropped, 0u);

    // With room for 4 entries the second receive's slab is refused whole.
    auto tight = run_capture_thread(script, own, 4, 3);
    times.clear();
    for (const auto& p : tight.packets)
        times.push_back(p.capture_time);
    // The slab with 0, 1 and 2 takes three of the four entries. The next needs three and finds
    // one, so 3, 4 and 5 are lost together, and the single 6 still fits.
    EXPECT_EQ(times, (std::vector<std::uint64_t>{0, 1, 2, 6}));
    EXPECT_EQ(tight.dropped, 3u);
    // The refused datagrams are included, so counting does not depend on the channel accepting a
    // slab.
    EXPECT_EQ(tight.incoming, 7u);
}

TEST(RawSocketCaptureThread, ASlabFilledWithinAReceiveGoesOnAndTheReceiveGoesOn)
{
    // Jumbo datagrams fill a slab within one receive; none is lost or reordered.
    std::deque<ScriptedReceive> script;
    for (std::uint64_t i = 0; i < 12; ++i)
        script.push_back({RawReceive::Kind::Datagram, ipv4_datagram(server, own, 6, 60000), i});
    // A batch of 12 puts all datagrams, 12 times 60,020 or 720,240 bytes, into one receive, so the
    // slab has to be changed in the middle of it.
    auto run = run_capture_thread(script, own, 64, 12);
    ASSERT_EQ(run.packets.size(), 12u);
    for (std::uint64_t i = 0; i < 12; ++i)
        EXPECT_EQ(run.packets[i].capture_time, i);
    EXPECT_EQ(run.dropped, 0u);
}

TEST(RawSocketCaptureThread, EndsWhenTheReceiverIsGoneOrAStopFlagIsSet)
{
    auto channel = make_packet_channel(8, 1 << 20);
    // Released before the thread starts, so its very first send finds no receiver.
    channel.receiver.release();
    auto closed = std::make_shared<std::atomic<bool>>(false);
    std::deque<ScriptedReceive> endless;
    // The false given to the socket below means the end of this script is no failure. A thread
    // that ignored the lost receiver would go on reading, since no stop flag is set here.
    for (int i = 0; i < 3; ++i)
        endless.push_back({RawReceive::Kind::Datagram, ipv4_datagram(server, own), 0});
    // Without the receiver the first packet ends the thread; the socket is never asked to fail.
    raw_socket_capture_thread(RawCaptureThread{
        .socket = std::make_shared<FakeRawSocket>(endless, false, closed),
        .source_index = 0,
        .own_address = own,
        .sender = channel.sender,
        .stop = std::make_shared<std::atomic<bool>>(false),
        .source_stop = nullptr,
        .dropped = std::make_shared<std::atomic<std::uint64_t>>(0),
        .counters = std::make_shared<DirectionCounters>(),
    });
    EXPECT_TRUE(closed->load());

    // Each pass sets one flag and leaves the other false, so either flag alone has to be enough.
    for (bool capture_flag : {true, false}) {
        auto live = make_packet_channel(8, 1 << 20);
        auto stop = std::make_shared<std::atomic<bool>>(false);
        auto source_stop = std::make_shared<std::atomic<bool>>(false);
        // The thread refers to the channel and flags of this pass, which stay alive because it is
        // joined before the pass ends. The flag may be set before or after its first receive; both
        // must end it.
        std::thread reader([&] {
            raw_socket_capture_thread(RawCaptureThread{
                .socket = std::make_shared<FakeRawSocket>(std::deque<ScriptedReceive>{}),
                .source_index = 0,
                .own_address = own,
                .sender = live.sender,
                .stop = stop,
                .source_stop = source_stop,
                .dropped = std::make_shared<std::atomic<std::uint64_t>>(0),
                .counters = std::make_shared<DirectionCounters>(),
            });
        });
        (capture_flag ? stop : source_stop)->store(true);
        reader.join(); // a thread that missed the flag would hang here
    }
}

} // namespace
} // namespace zv
