/*
 * Feeds packets through the packet path into a Recorder and checks what ends up in the pcap files.
 * feed() keeps the order the recorder relies on: the path classifies the packet, the clock base
 * moves on, and then the recorder decides from both. A test normally starts the game connection
 * first, since no file is opened without it, then adds game or side traffic and closes the
 * recorder before reading the files. File names come from a wall clock that the tests move by
 * hand.
 */
#include "boj/zpracovani/recording.hpp"

#include "podpora/game_traffic.hpp"
#include "podpora/pcap_file_reader.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/resource.h>

namespace zv {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::GameTraffic;

constexpr std::uint64_t kStartUs = 1'700'000'000'000'000;
constexpr std::uint64_t kStartMs = kStartUs / 1000;

// The packet path and the recorder as the loop drives them.
class Recording : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("zv-rec-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_dir);
        make_recorder({});
    }
    void TearDown() override
    {
        // The recorder goes first so that its file is closed before the folder is removed.
        m_recorder.reset();
        std::error_code ec;
        // Removing entries needs write permission on the folder. The error codes keep a failed
        // cleanup from throwing.
        fs::permissions(m_dir, fs::perms::owner_all, ec);
        fs::remove_all(m_dir, ec);
    }

    void make_recorder(RecordingSettings settings)
    {
        if (settings.folder.empty())
            settings.folder = m_dir / "nahravky";
        // The lambda reads the member at each call, so a test can change m_wall_ms after the
        // recorder is made.
        if (!settings.wall_ms)
            settings.wall_ms = [this] { return m_wall_ms; };
        settings.opened = [this](const std::string& name) { m_opened.push_back(name); };
        m_recorder = std::make_unique<Recorder>(std::move(settings));
    }

    void feed(const CapturedPacket& p, bool switch_on = true)
    {
        std::vector<TimedMessage> out;
        PacketStep step = m_part.path.take_packet(static_cast<int>(p.link_type), p.data, p.source_index,
                                                  p.capture_time, out);
        // An unusable packet leaves the clock base alone, and max keeps a late packet from moving
        // it back.
        if (step.segment.kind != SegmentKind::Unusable)
            m_part.clock_base_ms = std::max(m_part.clock_base_ms, p.capture_time / 1000);
        // The recorder runs after the path has taken the packet, so the packet that establishes
        // the game connection is itself recorded.
        m_recorder->record(p, step, m_part, m_part.byte_counters, switch_on);
    }

    // The game connection 10.0.0.2:50000 -> 10.0.0.1:7777 on source 0, chosen by its first packet.
    CapturedPacket start_game(Endpoint server = Endpoint{{10, 0, 0, 1}, 7777}, std::uint16_t port = 50000)
    {
        auto p = m_traffic.packet(port, kStartUs, GameTraffic::three_syncs(kStartMs), server);
        feed(p);
        return p;
    }

    CapturedPacket side(Endpoint from, Endpoint to, std::size_t payload, std::uint64_t time_us = kStartUs)
    {
        test::TcpPacketSpec spec;
        spec.source = from;
        spec.destination = to;
        spec.payload = Bytes(payload, 0x55);
        CapturedPacket p;
        p.data = test::ipv4_tcp_packet(spec);
        p.capture_time = time_us;
        p.link_type = 101;
        return p;
    }

    std::vector<fs::path> files() const
    {
        std::vector<fs::path> out;
        std::error_code ec;
        // With the error code, a missing folder gives an empty list instead of an exception.
        for (const auto& e : fs::directory_iterator(m_dir / "nahravky", ec))
            out.push_back(e.path());
        // Names hold the wall time with the same number of digits, so sorting by name is sorting
        // by time.
        std::sort(out.begin(), out.end());
        return out;
    }

    std::size_t records_in(const fs::path& p) { return test::read_pcap_file(p.string()).records.size(); }

    fs::path m_dir;
    std::uint64_t m_wall_ms = kStartMs;
    std::vector<std::string> m_opened;
    ProcessingPart m_part;
    GameTraffic m_traffic;
    std::unique_ptr<Recorder> m_recorder;
};

TEST_F(Recording, NoFileBeforeTheGameConnectionThenItsFirstPacketComesFirst)
{
    feed(m_traffic.packet(50000, kStartUs, {GameTraffic::frame(0x4242, {1})}));
    EXPECT_FALSE(m_recorder->is_open());
    EXPECT_TRUE(files().empty());
    auto first = start_game();
    ASSERT_TRUE(m_recorder->is_open());
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0], "boj-" + std::to_string(kStartMs) + ".pcap");
    EXPECT_EQ(m_recorder->file_name(), m_opened[0]);
    // Closing writes out what is still buffered. Read earlier, the file could be incomplete.
    m_recorder->close();
    auto file = test::read_pcap_file(files().at(0).string());
    EXPECT_EQ(file.link_type, 101);
    ASSERT_EQ(file.records.size(), 1u);
    EXPECT_EQ(file.records[0].bytes, first.data);
    EXPECT_EQ(file.records[0].captured_us, kStartUs);
}

TEST_F(Recording, SideConnectionIsWrittenUntilItsShareIsUsed)
{
    start_game();
    const Endpoint own{{10, 0, 0, 2}, 6000};
    const Endpoint web{{8, 8, 8, 8}, 443};
    std::size_t written_side = 0;
    std::uint64_t counted = 0;
    // Each packet is 1040 bytes: the one that crosses 262,144 is still written.
    for (int i = 0; i < 300; ++i) {
        auto p = (i % 2 == 0) ? side(own, web, 1000) : side(web, own, 1000);
        // After 252 packets the count is 252 x 1040 = 262,080, which is 64 below the cap, so the
        // 253rd is still written and brings it to 263,120. Both directions draw on the same share.
        bool expect_written = counted < side_connection_byte_cap;
        if (expect_written) {
            counted += p.data.size();
            ++written_side;
        }
        feed(p);
    }
    // A connection of another address is never a side connection.
    feed(side(Endpoint{{10, 0, 0, 9}, 1}, web, 10));
    m_recorder->close();
    EXPECT_EQ(records_in(files().at(0)), 1 + written_side);
    EXPECT_EQ(written_side, 253u);
}

TEST_F(Recording, SideTrafficNeedsAGameConnectionSeenWithinTheMinute)
{
    for (std::uint64_t gap : {59'999u, 60'000u}) {
        // Each gap starts from a fresh path and an empty folder, as the wall time, and so the file
        // name, is the same both times.
        m_part = ProcessingPart{};
        m_traffic = GameTraffic{};
        fs::remove_all(m_dir / "nahravky");
        make_recorder({});
        start_game();
        // Another connection moves the clock base on without touching the game flow.
        feed(side(Endpoint{{10, 0, 0, 7}, 1}, Endpoint{{10, 0, 0, 8}, 2}, 0, kStartUs + gap * 1000));
        feed(side(Endpoint{{10, 0, 0, 2}, 6000}, Endpoint{{8, 8, 8, 8}, 443}, 10, kStartUs + gap * 1000));
        m_recorder->close();
        EXPECT_EQ(records_in(files().at(0)), gap == 59'999u ? 2u : 1u) << gap;
    }
}

// On loopback every connection has the same address at both ends, so the address cannot tell whose
// traffic it is. The port of the game connection's own end decides, in either direction.
TEST_F(Recording, OnLoopbackTheGameConnectionsPortMustMatch)
{
    struct Case {
        Endpoint from, to;
        bool written;
    };
    const Endpoint server{{127, 0, 0, 1}, 7777};
    const Case cases[] = {
        {{{127, 0, 0, 1}, 8888}, {{127, 0, 0, 1}, 9999}, false},
        {{{127, 0, 0, 1}, 50000}, {{127, 0, 0, 1}, 9999}, true},
        {{{127, 0, 0, 1}, 9999}, {{127, 0, 0, 1}, 50000}, true},
    };
    for (const Case& c : cases) {
        m_part = ProcessingPart{};
        m_traffic = GameTraffic{};
        fs::remove_all(m_dir / "nahravky");
        make_recorder({});
        // The game connection's source is 127.0.0.1:50000 here.
        test::TcpPacketSpec spec;
        spec.source = Endpoint{{127, 0, 0, 1}, 50000};
        spec.destination = server;
        auto game = m_traffic.packet(50000, kStartUs, GameTraffic::three_syncs(kStartMs), server);
        // The traffic helper takes no source address, so the packet bytes are built again with a
        // loopback source. The capture time and the other fields stay as the helper set them.
        game.data = [&] {
            spec.sequence = 1000;
            for (const auto& f : GameTraffic::three_syncs(kStartMs))
                spec.payload.insert(spec.payload.end(), f.begin(), f.end());
            return test::ipv4_tcp_packet(spec);
        }();
        feed(game);
        ASSERT_TRUE(m_recorder->is_open());
        feed(side(c.from, c.to, 10));
        m_recorder->close();
        EXPECT_EQ(records_in(files().at(0)), c.written ? 2u : 1u) << c.from.port << " -> " << c.to.port;
    }
}

TEST_F(Recording, FileRotatesAboveItsSizeAndWhenTheGameMovesToAnotherSource)
{
    // The size is tested before a write, not after it, so a file may exceed the limit by its last
    // packet.
    make_recorder(RecordingSettings{.rotate_above = 200});
    start_game();
    auto next = m_traffic.packet(50000, kStartUs + 1000, {GameTraffic::frame(0x4242, Bytes(300, 1))});
    feed(next); // written: the file is not yet above the limit
    // Moves the wall time on, so that the next file gets a later name and sorts after the first.
    m_wall_ms += 1;
    feed(m_traffic.packet(50000, kStartUs + 2000, {GameTraffic::frame(0x4242, {2})}));
    ASSERT_EQ(files().size(), 2u);
    ASSERT_EQ(m_opened.size(), 2u);

    // The same connection seen through source 1 is a game packet there too after its syncs.
    m_wall_ms += 1;
    // The last argument puts this packet on source 1. The game is now followed there, which starts
    // a third file.
    auto other = m_traffic.packet(50001, kStartUs + 9'000'000, GameTraffic::three_syncs(kStartMs + 9000),
                                  Endpoint{{10, 0, 0, 1}, 7777}, 1);
    feed(other);
    ASSERT_EQ(m_opened.size(), 3u);
    m_recorder->close();
    auto all = files();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(records_in(all[0]), 2u);
    EXPECT_EQ(records_in(all[1]), 1u);
    // The packet that moved the game to the new source is the first in the new file, so none is
    // lost at the change.
    EXPECT_EQ(test::read_pcap_file(all[2].string()).records.at(0).bytes, other.data);
}

TEST_F(Recording, ATakenNameIsNeverOpenedThroughAndALinkIsLeftAlone)
{
    fs::create_directories(m_dir / "nahravky");
    const fs::path victim = m_dir / "victim";
    std::ofstream(victim) << "keep";
    // The link sits on the exact name the recorder would try first. Opening through it would
    // overwrite the victim, so the name one millisecond later is expected instead.
    fs::create_symlink(victim, m_dir / "nahravky" / ("boj-" + std::to_string(kStartMs) + ".pcap"));
    start_game();
    ASSERT_TRUE(m_recorder->is_open());
    EXPECT_EQ(m_recorder->file_name(), "boj-" + std::to_string(kStartMs + 1) + ".pcap");
    m_recorder->close();
    std::ifstream in(victim);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "keep");
}

TEST_F(Recording, OpenFailureStopsRecordingUntilTheSwitchGoesOff)
{
    // The folder's place is taken by a file, so nothing can be created in it.
    std::ofstream(m_dir / "nahravky") << "x";
    start_game();
    EXPECT_FALSE(m_recorder->is_open());
    EXPECT_TRUE(m_recorder->open_failed());
    // The cause is gone, but the failure is remembered, so the next packet must not try to open a
    // file again.
    fs::remove(m_dir / "nahravky");
    feed(m_traffic.packet(50000, kStartUs + 1000, {GameTraffic::frame(0x4242, {2})}));
    EXPECT_FALSE(m_recorder->is_open());

    // Turning the switch off is what clears the failure. The next game packet then opens a file.
    m_recorder->switched_off();
    EXPECT_FALSE(m_recorder->open_failed());
    feed(m_traffic.packet(50000, kStartUs + 2000, {GameTraffic::frame(0x4242, {3})}));
    EXPECT_TRUE(m_recorder->is_open());
}

TEST_F(Recording, WriteErrorClosesTheFileAndCountsAsAnOpenFailure)
{
    start_game();
    ASSERT_TRUE(m_recorder->is_open());
    // A file size limit makes the next buffer flush fail.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again without privileges.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    // Twenty packets of 1200 bytes carry 24,000 bytes, far above 4096. The error shows only when a
    // buffer is flushed, so the loop goes on until the file closes.
    for (int i = 0; i < 20 && m_recorder->is_open(); ++i)
        feed(m_traffic.packet(50000, kStartUs + 1000 + static_cast<std::uint64_t>(i),
                              {GameTraffic::frame(0x4242, Bytes(1200, 7))}));
    // The limit holds for the whole process and has to be restored before other files are written.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(m_recorder->is_open());
    EXPECT_TRUE(m_recorder->open_failed());
    feed(m_traffic.packet(50000, kStartUs + 5000, {GameTraffic::frame(0x4242, {3})}));
    // The later packet has opened no second file, so a write error blocks recording just as a
    // failed open does.
    EXPECT_EQ(files().size(), 1u);
}

} // namespace
} // namespace zv
