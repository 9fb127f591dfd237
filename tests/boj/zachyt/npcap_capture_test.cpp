/*
 * Drives the capture source against a stub pcap library, so that devices, packets and failures are
 * all scripted. A test first sets up the stub, then starts a capture that loads the same stub
 * file, and reads the results from the packet channel, the dropped counter and the stub's own
 * counters. Starting has to report a coded error when no device is usable. Running has to keep
 * list positions as source indexes, count refused packets and close its devices.
 */
#include "boj/zachyt/npcap_capture.hpp"

#include "podpora/fake_capture_system.hpp"

#include "podpora/channel_packets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace zv {
namespace {

using namespace std::chrono_literals;
using test::FakeCaptureSystem;

const std::string stub_path = std::string(ZV_TEST_MODULE_DIR) + "/zv_pcap_stub.so";
const std::string no_next_ex_path = std::string(ZV_TEST_MODULE_DIR) + "/zv_pcap_bez_next_ex.so";

// The test's own hold on the stub, through which it sets up devices and packets.
class PcapStub {
public:
    // Loading one path twice in a process gives the same module, so what is set here is what the
    // capture sees. It also means that state survives from one test to the next, hence the reset.
    // The tests declare the stub before the capture, so it is destroyed last and its counters stay
    // readable.
    PcapStub() : m_library(DynamicLibrary::open(stub_path).value())
    {
        call<void (*)()>("zv_stub_reset")();
    }
    void add_device(const char* name, bool opens, int link_type)
    {
        call<void (*)(const char*, int, int)>("zv_stub_add_device")(name, opens ? 1 : 0, link_type);
    }
    void fail_listing(const char* text) { call<void (*)(const char*)>("zv_stub_fail_listing")(text); }
    void fail_filter() { call<void (*)(int)>("zv_stub_fail_filter")(1); }
    void fail_after_packets(const char* device) { call<void (*)(const char*)>("zv_stub_fail_after_packets")(device); }
    // The vector's size is the captured length, while len is the packet's full length; they differ
    // when a packet was cut to the snapshot.
    void queue(const char* device, const std::vector<std::uint8_t>& data, unsigned len, unsigned sec, unsigned usec)
    {
        call<void (*)(const char*, const unsigned char*, unsigned, unsigned, unsigned, unsigned)>(
            "zv_stub_queue_packet")(device, data.data(), static_cast<unsigned>(data.size()), len, sec, usec);
    }
    void dispatch_limit(int packets) { call<void (*)(int)>("zv_stub_dispatch_limit")(packets); }
    int dispatch_calls() { return call<int (*)()>("zv_stub_dispatch_calls")(); }
    int open_handles() { return call<int (*)()>("zv_stub_open_handles")(); }
    int filters_set() { return call<int (*)()>("zv_stub_filters_set")(); }
    std::array<int, 3> last_open()
    {
        std::array<int, 3> values{};
        call<void (*)(int*, int*, int*)>("zv_stub_last_open")(&values[0], &values[1], &values[2]);
        return values;
    }

private:
    template <typename F>
    F call(const char* name)
    {
        // The lookup goes by name alone, so F must spell out the exported function's exact
        // signature.
        return m_library.symbol<F>(name).value();
    }
    DynamicLibrary m_library;
};

struct Capture {
    StopFlag stop = std::make_shared<std::atomic<bool>>(false);
    DroppedCounter dropped = std::make_shared<std::atomic<std::uint64_t>>(0);
    // Room for 64 packets and 1 MiB. A test that wants refusals puts a smaller channel here before
    // start(), which hands over the sender.
    PacketChannel channel = make_packet_channel(64, 1 << 20);
    FakeCaptureSystem system;

    Result<std::size_t> start()
    {
        auto library = load_npcap_library_from({stub_path}, "libpcap");
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
        // can't be used in a function that returns a result.
        EXPECT_TRUE(library.ok()) << library.error().message;
        return start_npcap_capture_on(system, library.value(), stop, channel.sender, dropped);
    }

    // Returns fewer than count packets if 5 s pass without one or the channel is disconnected, so
    // callers check the size before they index.
    std::vector<CapturedPacket> receive(std::size_t count)
    {
        std::vector<CapturedPacket> got;
        while (got.size() < count) {
            auto r = test::receive_packet(channel.receiver, 5s);
            if (r.status != test::ReceivedPacket::Status::Packets)
                break;
            got.push_back(std::move(r.packet));
        }
        return got;
    }

    void finish()
    {
        // The flag comes before the join: a thread still reading its device has no other reason to
        // end.
        stop->store(true);
        system.join_threads();
    }
};

TEST(NpcapLibrary, AMissingLibraryNamesEachPathTried)
{
    auto loaded = load_npcap_library_from({"/nonexistent/zv/wpcap.so", "/nonexistent/zv/libpcap.so.0.8"}, "wpcap");
    ASSERT_FALSE(loaded.ok());
    const auto& text = loaded.error().message;
    // The message has to begin with the code and the first path; the second path follows after a
    // semicolon with a reason of its own.
    EXPECT_EQ(text.rfind("kod:npcap_chybi|/nonexistent/zv/wpcap.so: ", 0), 0u) << text;
    EXPECT_NE(text.find("; /nonexistent/zv/libpcap.so.0.8: "), std::string::npos) << text;
}

TEST(NpcapLibrary, ALibraryWithoutAnEntryPointIsRefusedNamingIt)
{
    auto loaded = load_npcap_library_from({no_next_ex_path}, "wpcap");
    ASSERT_FALSE(loaded.ok());
    const auto& text = loaded.error().message;
    EXPECT_EQ(text.rfind("kod:npcap_chybi|wpcap pcap_next_ex: ", 0), 0u) << text;
    // The code takes 16 characters and "wpcap " six, so the first pcap_next_ex starts at 22.
    // Searching from 30 passes over it and finds only a second mention.
    EXPECT_NE(text.find("pcap_next_ex", 30), std::string::npos) << text; // the loader's own text follows
}

TEST(NpcapLibrary, NpcapIsLookedForUnderTheWindowsFolder)
{
    // Without a Windows folder the path falls back to C:\Windows.
    EXPECT_EQ(npcap_dll_path(std::nullopt), "C:\\Windows\\System32\\Npcap\\wpcap.dll");
    EXPECT_EQ(npcap_dll_path("D:\\WINNT"), "D:\\WINNT\\System32\\Npcap\\wpcap.dll");
}

TEST(NpcapCapture, OfThreeDevicesTheSecondFailsAndTheOthersReadWithTheirIndexes)
{
    PcapStub stub;
    // The device in the middle refuses to open. Were the index a count of opened devices, tun0
    // would get 1; the test wants its list position, 2.
    stub.add_device("eth0", true, 1);
    stub.add_device("wlan0", false, 1);
    stub.add_device("tun0", true, 101);
    std::vector<std::uint8_t> frame(60, 0x11), datagram(40, 0x45);
    stub.queue("eth0", frame, 60, 1'700'000'000u, 250'000u);
    stub.queue("tun0", datagram, 40, 1'700'000'001u, 0u);

    Capture capture;
    auto started = capture.start();
    ASSERT_TRUE(started.ok()) << started.error().message;
    EXPECT_EQ(started.value(), 2u);
    EXPECT_EQ(stub.last_open(), (std::array<int, 3>{262144, 0, 200}));
    // One filter for each device that opened.
    EXPECT_EQ(stub.filters_set(), 2);

    auto packets = capture.receive(2);
    ASSERT_EQ(packets.size(), 2u);
    // Each device has its own thread, so the order between the two packets isn't fixed. Sorting by
    // index makes the checks below repeatable.
    std::sort(packets.begin(), packets.end(), [](auto& a, auto& b) { return a.source_index < b.source_index; });
    EXPECT_EQ(packets[0].source_index, 0u);
    EXPECT_EQ(packets[0].link_type, 1u);
    // Seconds times 1,000,000 plus microseconds: 1,700,000,000 s and 250,000 us.
    EXPECT_EQ(packets[0].capture_time, 1'700'000'000'250'000u);
    EXPECT_EQ(packets[0].data, frame);
    EXPECT_EQ(packets[1].source_index, 2u);
    EXPECT_EQ(packets[1].link_type, 101u);
    EXPECT_EQ(packets[1].data, datagram);

    capture.finish();
    auto names = capture.system.thread_names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"boj-npcap-0", "boj-npcap-2"}));
    EXPECT_EQ(stub.open_handles(), 0); // every device closed when its thread ended
}

TEST(NpcapCapture, TheListAndOpeningFailuresGiveTheirCodes)
{
    struct Device {
        const char* name;
        bool opens;
        int link_type;
    };
    struct Case {
        const char* what;
        std::vector<Device> devices;
        const char* listing_error;
        std::string expected;
    };
    // An empty list gives the bare code, while other failures add a text after the bar. With
    // several failing devices the first one's text is reported, so eth1 and type 239 don't appear.
    const Case cases[] = {
        {"the list fails", {{"eth0", true, 1}}, "socket: Address family not supported", "kod:adaptery_seznam|socket: Address family not supported"},
        {"no device", {}, nullptr, "kod:adapter_nepustil"},
        {"none opens, first text kept", {{"eth0", false, 1}, {"eth1", false, 1}}, nullptr, "kod:adapter_nepustil|eth0: That device is not up"},
        {"unusable link types count as failures", {{"any", true, 113}, {"nflog", true, 239}}, nullptr,
         "kod:adapter_nepustil|unsupported link-layer type 113"},
    };
    for (const auto& c : cases) {
        PcapStub stub;
        for (const auto& d : c.devices)
            stub.add_device(d.name, d.opens, d.link_type);
        if (c.listing_error)
            stub.fail_listing(c.listing_error);
        Capture capture;
        auto started = capture.start();
        ASSERT_FALSE(started.ok()) << c.what;
        EXPECT_EQ(started.error().message, c.expected) << c.what;
        // A failed start leaves nothing behind: no thread was started, and the devices that opened
        // but had an unusable link type are closed again.
        EXPECT_TRUE(capture.system.thread_names().empty()) << c.what;
        EXPECT_EQ(stub.open_handles(), 0) << c.what;
    }
}

TEST(NpcapCapture, ADeviceWhoseFilterDoesNotCompileIsReadUnfiltered)
{
    PcapStub stub;
    stub.add_device("eth0", true, 1);
    stub.fail_filter();
    stub.queue("eth0", std::vector<std::uint8_t>(42, 1), 42, 1, 2);
    Capture capture;
    auto started = capture.start();
    ASSERT_TRUE(started.ok()) << started.error().message;
    // No filter was set, yet the packet still has to arrive: a failed filter costs the device its
    // filtering, not its capture.
    EXPECT_EQ(stub.filters_set(), 0);
    EXPECT_EQ(capture.receive(1).size(), 1u);
    capture.finish();
}

TEST(NpcapCapture, KeepsTheCapturedLengthCountsRefusedPacketsAndEndsOnAReadError)
{
    PcapStub stub;
    stub.add_device("eth0", true, 1);
    // A frame longer than the snapshot arrives cut to it.
    std::vector<std::uint8_t> snapshot(262144, 0x22);
    // 262144 bytes are kept of a frame of 300000. They fit the channel's 1 MiB budget together
    // with the small packets, so the refusals below come from the entry limit alone.
    stub.queue("eth0", snapshot, 300000, 5, 6);
    for (int i = 0; i < 3; ++i)
        stub.queue("eth0", std::vector<std::uint8_t>(64, 3), 64, 7, static_cast<unsigned>(i));
    stub.fail_after_packets("eth0");
    stub.dispatch_limit(1); // one packet per wake-up: each is refused on its own

    Capture capture;
    // Two entries for four packets. Nothing is received until the thread has ended, so exactly the
    // last two are refused.
    capture.channel = make_packet_channel(2, 1 << 20);
    auto started = capture.start();
    ASSERT_TRUE(started.ok()) << started.error().message;
    // The read error ends the only thread without a stop; its device is closed.
    capture.system.join_threads();
    EXPECT_EQ(stub.open_handles(), 0);
    // A thread that ends on its own error leaves the caller's stop flag as it was.
    EXPECT_FALSE(capture.stop->load());
    EXPECT_EQ(capture.dropped->load(), 2u);
    auto packets = capture.receive(2);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].data.size(), 262144u);
    // 5 s and 6 us.
    EXPECT_EQ(packets[0].capture_time, 5'000'006u);
}

TEST(NpcapCapture, AWakeUpsPacketsTravelInOrderInOneSlabAndARefusedSlabCountsThemAll)
{
    PcapStub stub;
    stub.add_device("eth0", true, 1);
    // The number i is both the fill byte and the microseconds, so each received packet can be
    // checked against its own time.
    for (unsigned i = 0; i < 7; ++i)
        stub.queue("eth0", std::vector<std::uint8_t>(64, static_cast<std::uint8_t>(i)), 64, 9, i);
    stub.fail_after_packets("eth0");
    stub.dispatch_limit(3); // wake-ups of 3, 3 and a partial 1

    Capture capture;
    capture.channel = make_packet_channel(4, 1 << 20);
    auto started = capture.start();
    ASSERT_TRUE(started.ok()) << started.error().message;
    capture.system.join_threads();
    // Seven packets at three per call take three calls, and the read error ends the thread without
    // a fourth.
    EXPECT_EQ(stub.dispatch_calls(), 3);
    // The first wake-up fits, the second does not (6 entries of 4), the last one does.
    EXPECT_EQ(capture.dropped->load(), 3u);
    std::vector<std::uint64_t> times;
    for (const auto& p : capture.receive(4)) {
        times.push_back(p.capture_time % 1'000'000);
        EXPECT_EQ(p.data, std::vector<std::uint8_t>(64, static_cast<std::uint8_t>(p.capture_time % 1'000'000)));
    }
    // Packets 3, 4 and 5 were refused together. The last slab then brings the channel to 3 + 1 = 4
    // entries, which just fits.
    EXPECT_EQ(times, (std::vector<std::uint64_t>{0, 1, 2, 6}));
    EXPECT_NE(test::receive_packet(capture.channel.receiver, 0ms).status, test::ReceivedPacket::Status::Packets);
}

TEST(NpcapCapture, AThreadThatCannotStartStopsTheEarlierOnesAndClosesItsDevice)
{
    PcapStub stub;
    stub.add_device("eth0", true, 1);
    stub.add_device("eth1", true, 1);
    Capture capture;
    // Starts are counted from 0, so boj-npcap-0 runs and the thread for eth1 fails.
    capture.system.failing_thread_start = 1;
    auto started = capture.start();
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().message, "kod:interni|Resource temporarily unavailable (os error 11)");
    capture.system.join_threads(); // boj-npcap-0 ends on the source's own stop
    // The earlier thread must be ended without touching the caller's flag, which still reads
    // false.
    EXPECT_FALSE(capture.stop->load());
    // This includes eth1, which was open but never got a thread to close it.
    EXPECT_EQ(stub.open_handles(), 0);
}

} // namespace
} // namespace zv
