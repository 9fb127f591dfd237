// The replay over the packet road: the generator's ordinary captures give
// exactly the messages they gave before the road carried slabs, and crafted
// captures (containers that expand far beyond their size) neither exhaust
// memory nor keep the game connection's later messages from arriving. Memory
// is tracked by replacing the global allocator in this test program.
#include "boj/ramec/game_frame.hpp"
#include "boj/ramec/packet_path.hpp"
#include "boj/zpracovani/replay.hpp"
#include "podpora/docasna_slozka.hpp"
#include "podpora/road_captures.hpp"

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

namespace {

std::atomic<std::int64_t> g_live_bytes{0};
std::atomic<std::int64_t> g_peak_bytes{0};

void note(std::int64_t delta)
{
    const std::int64_t now = g_live_bytes.fetch_add(delta, std::memory_order_relaxed) + delta;
    std::int64_t peak = g_peak_bytes.load(std::memory_order_relaxed);
    while (now > peak && !g_peak_bytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

} // namespace

void* operator new(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    note(static_cast<std::int64_t>(malloc_usable_size(p)));
    return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept
{
    if (!p)
        return;
    note(-static_cast<std::int64_t>(malloc_usable_size(p)));
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace zv {
namespace {

constexpr std::int64_t kPeakBound = 150ll * 1024 * 1024;

// FNV-1a over the message lines only: the events name the data folder.
struct MessageLines {
    std::size_t count = 0;
    std::uint64_t hash = 0xcbf29ce484222325ull;
    std::size_t later = 0; // messages 0x0438 with a 4-byte index, the crafted captures' later ones
};

MessageLines message_lines(const std::filesystem::path& file)
{
    MessageLines m;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("{\"zprava\""))
            continue;
        ++m.count;
        line.push_back('\n');
        for (unsigned char c : line) {
            m.hash ^= c;
            m.hash *= 0x100000001b3ull;
        }
        if (line.find("\"kod\":1080,\"data\":\"") != std::string::npos && line.size() < 80)
            ++m.later;
    }
    return m;
}

MessageLines replay(const test::TempFolder& dir, const std::string& capture, bool fast)
{
    ReplayOptions o;
    o.file = dir / capture;
    o.data_folder = dir / "data";
    o.all_fights = true;
    o.print_messages = true;
    o.fast = fast;
    const auto out_path = dir / (capture + ".out");
    std::FILE* out = std::fopen(out_path.c_str(), "wb");
    EXPECT_EQ(run_replay(o, out, stderr), 0);
    std::fclose(out);
    return message_lines(out_path);
}

TEST(RoadReplay, GeneratedCapturesGiveTheMessagesRecordedBeforeTheSlabs)
{
    // Counts and hashes taken from the replay as it was when each packet
    // travelled alone (same generator, same seeds).
    struct Case {
        const char* name;
        std::size_t segment;
        std::uint64_t mib;
        std::size_t messages;
        std::uint64_t hash;
    };
    const Case cases[] = {
        {"1400-byte segments", 1400, 4, 17874, 0xa1a6a0acdb48e8e8ull},
        {"46-byte segments", 46, 2, 3720, 0xa12969e7740d2d6full},
    };
    test::TempFolder dir;
    for (const Case& c : cases) {
        test::RoadCaptureSpec spec;
        spec.segment_payload = c.segment;
        spec.total_bytes = c.mib << 20;
        test::write_road_capture((dir / "zachyt.pcap").string(), spec);
        for (bool fast : {false, true}) {
            const MessageLines got = replay(dir, "zachyt.pcap", fast);
            EXPECT_EQ(got.count, c.messages) << c.name << (fast ? " fast" : "");
            EXPECT_EQ(got.hash, c.hash) << c.name << (fast ? " fast" : "");
        }
    }
}

TEST(RoadReplay, CraftedCapturesStayBoundedAndLaterMessagesArrive)
{
    struct Case {
        const char* name;
        test::CraftedKind kind;
    };
    const Case cases[] = {
        {"one 60 KB packet", test::CraftedKind::OnePacket},
        {"1 MiB out-of-order burst on a foreign connection", test::CraftedKind::ForeignBurst},
        {"1 MiB out-of-order burst on the game connection", test::CraftedKind::GameBurst},
    };
    test::TempFolder dir;
    for (const Case& c : cases) {
        test::write_crafted_capture((dir / "upraveny.pcap").string(), c.kind, 10);
        for (bool fast : {false, true}) {
            const std::int64_t before = g_live_bytes.load();
            g_peak_bytes = before;
            const MessageLines got = replay(dir, "upraveny.pcap", fast);
            const std::int64_t peak = g_peak_bytes.load() - before;
            EXPECT_LT(peak, kPeakBound) << c.name << (fast ? " fast" : "");
            // The three syncs and the ten later messages, whatever the crafted part gave.
            EXPECT_EQ(got.later, 10u) << c.name << (fast ? " fast" : "");
        }
    }
}

// The bound drops the excess where it can be counted: on the path, per packet.
TEST(RoadReplay, TheExpansionBoundCountsWhatItDrops)
{
    PacketPath path;
    std::vector<TimedMessageView> dispatched;
    std::size_t later = 0;
    for (const auto& p : test::crafted_capture(test::CraftedKind::GameBurst, 10)) {
        dispatched.clear();
        const std::int64_t before = g_live_bytes.load();
        g_peak_bytes = before;
        path.take_packet(kLinkEthernet, p.data, 0, p.captured_us, dispatched);
        EXPECT_LT(g_peak_bytes.load() - before, 32ll * 1024 * 1024) << "one packet's turn";
        for (const auto& m : dispatched)
            later += m.message.code == 0x0438 && m.message.payload.size() == 4;
        EXPECT_LE(dispatched.size(), kMaxExpandedMessages + 3);
    }
    EXPECT_EQ(later, 10u);
    EXPECT_GT(path.expansion_drops().containers, 0u);
}

} // namespace
} // namespace zv
