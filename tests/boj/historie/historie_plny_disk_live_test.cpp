// The history and the currency file on a disk that is full: a small tmpfs
// mounted for the test (root only), filled up before the run.
#include "boj/historie/historie_soubor.hpp"
#include "boj/meter_state.hpp"
#include "boj/zpracovani/capture_consumer.hpp"
#include "podpora/docasna_slozka.hpp"
#include "podpora/recording_emitter.hpp"
#include "podpora/scripted_clock.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/mount.h>

namespace zv {
namespace {

namespace fs = std::filesystem;

// Gives each test a Boj whose files lie on a full 64 kB tmpfs. run() can be called repeatedly on
// the same Boj, and the meter state parked by one run is what the next one continues with.
class FullDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_disk);
        // Without the right to mount, the test is skipped. TearDown() still runs then, which is
        // why m_mounted is set only after this succeeds.
        if (::mount("tmpfs", m_disk.c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
        m_mounted = true;
        std::ofstream fill(m_disk / "vypln", std::ios::binary);
        const std::string block(4096, 'x');
        // Writes 4096-byte blocks until one fails; a 64 kB disk holds at most 16 of them, so the
        // loop ends quickly.
        while (fill.write(block.data(), block.size()))
            ;
        m_boj = std::make_unique<Boj>(BojSetup{m_disk / "nahravky-boje", m_disk / "historie-boje.json", {}, {}});
    }
    void TearDown() override
    {
        // Boj goes first, while its folder still exists. The unmount has to precede the removal of
        // m_folder, and MNT_DETACH lets it succeed even if something still holds a file open
        // there.
        m_boj.reset();
        if (m_mounted)
            ::umount2(m_disk.c_str(), MNT_DETACH);
    }

    // Runs the consumer in this thread on scripted time with no packets, until end_ms, and returns
    // what it emitted. Each call has a fresh emitter, so events are counted per run.
    std::vector<test::RecordingEmitter::Event> run(std::uint64_t end_ms)
    {
        auto events = std::make_shared<test::RecordingEmitter>();
        auto stop = std::make_shared<std::atomic<bool>>(false);
        PacketChannel channel = make_packet_channel();
        auto clock = std::make_shared<test::ScriptedClock>(0, std::deque<test::ScriptedPacket>{}, end_ms, stop,
                                                           channel.sender);
        channel.sender.release();
        m_boj->running->store(true);
        auto start = consumer_start_for(*m_boj, std::move(channel.receiver), stop,
                                        std::make_shared<std::atomic<std::uint64_t>>(0), "npcap", events);
        start.clock = clock;
        run_capture_consumer(std::move(start));
        return events->events();
    }

    static std::size_t count(const std::vector<test::RecordingEmitter::Event>& events, std::string_view name)
    {
        std::size_t n = 0;
        for (const auto& e : events)
            n += e.name == name ? 1 : 0;
        return n;
    }

    // Null when the parked slot yields no state.
    std::shared_ptr<MeterState> parked() { return m_boj->parked_meter_state->copy().value_or(nullptr); }

    static Zaznam record(std::uint64_t cas_ms)
    {
        Zaznam z;
        z.cas_ms = cas_ms;
        z.boss = "Boss";
        z.trvani_s = 30;
        z.druh = "boss";
        return z;
    }

    // Must be declared before m_disk, whose initializer uses it.
    test::TempFolder m_folder;
    fs::path m_disk = m_folder / "disk";
    bool m_mounted = false;
    std::unique_ptr<Boj> m_boj;
};

TEST_F(FullDisk, FightsAndCurrenciesAreAnnouncedAtOnceAndSavedWhenSpaceReturns)
{
    auto state = std::make_shared<MeterState>();
    // The times lie a second apart, so no record has to be moved to make room for a twin.
    for (std::uint64_t t : {1'000, 2'000, 3'000})
        state->fight.finished_records.push_back(record(1'700'000'000'000 + t));
    state->currencies.znamo = true;
    state->currencies.view_changed = true;
    m_boj->parked_meter_state->store(state);

    auto full = run(4000);
    // One event per fight, although none of them reached the file: announcing does not wait for
    // the write, and the records stay queued in unsaved_history.
    EXPECT_EQ(count(full, "boj-historie"), 3u);
    EXPECT_EQ(count(full, "boj-meny"), 1u);
    EXPECT_EQ(parked()->unsaved_history.records.size(), 3u);
    EXPECT_TRUE(parked()->currencies.file_retry);
    EXPECT_TRUE(load_history(m_boj->history_file).empty());
    // A refused write must not show up as an error in the status.
    EXPECT_TRUE(m_boj->status->copy()->chyba == std::nullopt);

    // Removing the filler is what frees the space.
    fs::remove(m_disk / "vypln");
    auto freed = run(1200);
    // The second run only writes what was left over. The fights and currencies were announced in
    // the first run and must not be announced again.
    EXPECT_EQ(count(freed, "boj-historie"), 0u);
    EXPECT_EQ(count(freed, "boj-meny"), 0u);
    EXPECT_EQ(load_history(m_boj->history_file).size(), 3u);
    EXPECT_TRUE(parked()->unsaved_history.records.empty());
    EXPECT_FALSE(parked()->currencies.file_retry);
    EXPECT_TRUE(fs::is_regular_file(m_disk / "meny-inventar.json"));
}

} // namespace
} // namespace zv
