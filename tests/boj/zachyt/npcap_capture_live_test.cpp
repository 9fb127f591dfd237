/*
 * Runs a live capture against a pair of network namespaces and compares what was captured with
 * what a TCP conversation really sent. The device list gives each device its index, which then
 * identifies both its capture thread and its packets. The test enters the namespace before it
 * lists devices or starts the capture, and it skips where rights, the library or namespaces are
 * lacking. At the end it sets the stop flag and measures how soon the capture threads are gone.
 */
#include "boj/zachyt/capture_threads.hpp"
#include "boj/zachyt/npcap_capture.hpp"
#include "platforma/knihovna_zachytu.hpp"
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

// The device list as the library gives it now, in its order.
std::vector<std::string> device_names(const NpcapLibrary& library)
{
    std::vector<std::string> names;
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap_if_t* devices = nullptr;
    if (library.functions().findalldevs(&devices, error) != 0)
        return names;
    // A device without a name still takes a place in the list, because the positions are used as
    // source indexes.
    for (pcap_if_t* d = devices; d != nullptr; d = d->next)
        names.emplace_back(d->name != nullptr ? d->name : "");
    // The names are copies by now, so the library's list can be freed.
    if (devices != nullptr)
        library.functions().freealldevs(devices);
    return names;
}

std::size_t count_with_prefix(const std::vector<std::string>& names, const std::string& prefix)
{
    // rfind with position 0 can match only at the start, which makes it a prefix test that doesn't
    // search the rest of the name.
    return static_cast<std::size_t>(
        std::count_if(names.begin(), names.end(), [&](auto& n) { return n.rfind(prefix, 0) == 0; }));
}

// Opening real devices leaves libpcap's own caches allocated until the
// process ends; unloading the library would strand them and the leak
// checker would blame this test. One extra hold keeps it loaded throughout.
void keep_system_libpcap_loaded()
{
    // The initialiser runs once per process and the object is never deleted, so the hold lasts to
    // the end. The first path that opens is enough; if none does, the pointer is null and the test
    // goes on to its own check for the library.
    static DynamicLibrary* held = [] {
        for (const auto& path : capture_library_paths()) {
            auto opened = DynamicLibrary::open(path);
            if (opened)
                return new DynamicLibrary(std::move(opened.value()));
        }
        return static_cast<DynamicLibrary*>(nullptr);
    }();
    (void)held;
}

TEST(NpcapLive, LibpcapCapturesBothDirectionsOnTheVethDeviceAndStopsQuickly)
{
    if (!is_elevated())
        GTEST_SKIP() << "live capture needs CAP_NET_RAW";
    keep_system_libpcap_loaded();
    auto library = load_npcap_library();
    if (!library)
        GTEST_SKIP() << "no libpcap on this machine: " << library.error().message;
    std::string why_not;
    auto namespaces = NamespacePair::make(why_not);
    if (!namespaces)
        GTEST_SKIP() << why_not;
    // This comes before the listing and the start, since both depend on the namespace of the
    // calling thread, and threads created from here inherit it.
    InNamespace inside(namespaces->fd_a());
    if (!inside.ok())
        GTEST_SKIP() << "cannot enter the test namespace";

    auto devices = device_names(*library.value());
    auto veth = std::find(devices.begin(), devices.end(), "zva");
    ASSERT_NE(veth, devices.end());
    // The index is the position in the list: were "zva" third, it would be 2.
    const std::uint64_t veth_index = static_cast<std::uint64_t>(veth - devices.begin());

    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto dropped = std::make_shared<std::atomic<std::uint64_t>>(0);
    auto channel = make_packet_channel();
    auto started = start_npcap_capture(stop, channel.sender, dropped);
    ASSERT_TRUE(started.ok()) << started.error().message;
    // Gives up the test's own sender, so that the ones held by the capture decide when the channel
    // counts as disconnected.
    channel.sender.release();

    // Each thread names itself when it runs.
    std::vector<std::string> names;
    // Waits for up to 200 rounds of 5 ms, about a second, until as many named threads exist as the
    // start reported. The list is empty at first, so at least one look is taken.
    for (int i = 0; i < 200 && count_with_prefix(names, "boj-npcap-") < started.value(); ++i) {
        std::this_thread::sleep_for(5ms);
        names = thread_names_of_this_process();
    }
    EXPECT_EQ(count_with_prefix(names, "boj-npcap-"), started.value());
    EXPECT_NE(std::find(names.begin(), names.end(), npcap_capture_thread_name(veth_index)), names.end());
    // Linux's pseudo-device "any" has a link type the decoder cannot read.
    auto any = std::find(devices.begin(), devices.end(), "any");
    if (any != devices.end()) {
        auto any_thread = npcap_capture_thread_name(static_cast<std::uint64_t>(any - devices.begin()));
        EXPECT_EQ(std::find(names.begin(), names.end(), any_thread), names.end());
    }

    const Conversation conversation{generated_game_stream(7, 40), generated_game_stream(8, 60)};
    auto failure = run_tcp_conversation(namespaces->fd_a(), namespaces->fd_b(), address_b, 47120, conversation);
    ASSERT_FALSE(failure) << *failure;

    std::vector<TcpSegmentView> to_server, to_client;
    std::size_t up = 0, down = 0;
    // Counts payload bytes in each direction until both sides of the conversation are covered. If
    // nothing arrives for 2 s the loop gives up, and the comparisons below then show what is
    // absent.
    while (up < conversation.client_sends.size() || down < conversation.server_sends.size()) {
        auto r = test::receive_packet(channel.receiver, 2s); // libpcap hands packets over per read time-out
        if (r.status != test::ReceivedPacket::Status::Packets)
            break;
        // The other captured devices feed the same channel.
        if (r.packet.source_index != veth_index)
            continue;
        EXPECT_EQ(r.packet.link_type, 1u);
        auto segment = read_tcp_segment(r.packet.link_type, r.packet.data);
        ASSERT_TRUE(segment) << "the filter passes TCP only";
        // The server's port tells the direction: as destination it marks client data, as source it
        // marks server data.
        if (segment->destination_port == 47120) {
            up += segment->payload.size();
            to_server.push_back(std::move(*segment));
        } else if (segment->source_port == 47120) {
            down += segment->payload.size();
            to_client.push_back(std::move(*segment));
        }
    }
    EXPECT_EQ(join_payloads(to_server).first, conversation.client_sends);
    EXPECT_EQ(join_payloads(to_client).first, conversation.server_sends);

    stop->store(true);
    auto start = std::chrono::steady_clock::now();
    // The 5 s limit only keeps a stuck thread from hanging the test; to pass, the threads must be
    // gone within 1 s.
    while (count_with_prefix(thread_names_of_this_process(), "boj-npcap-") != 0 && std::chrono::steady_clock::now() - start < 5s)
        std::this_thread::sleep_for(5ms);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

} // namespace
} // namespace zv
