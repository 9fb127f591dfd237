/*
 * Drives the capture consumer on the test's own thread with a scripted clock, so that ticks,
 * retries and shutdown fall at exact times. A test usually parks a prepared meter state, calls
 * run() with packets and an end time, and then checks the emitted events, the files in its folder
 * and the state parked again at the end. That parked state is the link between runs: a second
 * run() resumes it, while a null one makes the run start afresh. Times in the script are
 * milliseconds from the start, whereas packets carry microseconds.
 */
#include "boj/zpracovani/capture_consumer.hpp"

#include "boj/historie/historie_soubor.hpp"
#include "boj/meter_state.hpp"
#include "podpora/buff_payloads.hpp"
#include "podpora/combat_payloads.hpp"
#include "podpora/equipment_payloads.hpp"
#include "podpora/game_traffic.hpp"
#include "podpora/otravit.hpp"
#include "podpora/pcap_file_reader.hpp"
#include "podpora/recording_emitter.hpp"
#include "podpora/scripted_clock.hpp"
#include "podpora/tshark_fields.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>

namespace zv {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::GameTraffic;
using test::ScriptedPacket;

// Capture times are in microseconds and the meter's clock is in milliseconds, so both forms of the
// same moment are needed.
constexpr std::uint64_t kStartUs = 1'700'000'000'000'000;
constexpr std::uint64_t kStartMs = kStartUs / 1000;

class ProcessingLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("zv-loop-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_dir);
        m_boj = std::make_unique<Boj>(BojSetup{m_dir / "nahravky-boje", m_dir / "historie-boje.json", {}, {}});
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Runs one capture on this thread: the script's packets, then quiet until end_ms.
    std::vector<test::RecordingEmitter::Event> run(std::uint64_t start_ms, std::deque<ScriptedPacket> script,
                                                   std::uint64_t end_ms,
                                                   std::shared_ptr<test::RecordingEmitter> events = nullptr)
    {
        if (!events)
            events = std::make_shared<test::RecordingEmitter>();
        // The clock and the consumer share this flag. It has to be set by the time the run
        // returns, which is checked below.
        auto stop = std::make_shared<std::atomic<bool>>(false);
        auto dropped = std::make_shared<std::atomic<std::uint64_t>>(0);
        PacketChannel channel = make_packet_channel();
        auto clock = std::make_shared<test::ScriptedClock>(start_ms, std::move(script), end_ms, stop, channel.sender);
        channel.sender.release();
        // Set by hand because the consumer is called directly here. Otherwise the check that the
        // run clears it would prove nothing.
        m_boj->running->store(true);
        auto start = consumer_start_for(*m_boj, std::move(channel.receiver), stop, dropped, "npcap", events);
        start.clock = clock;
        start.message_observer = [this](const TimedMessage& m) { m_dispatched.push_back(m); };
        // Returns only when the run is over, so events, files and parked state can be read
        // afterwards without waiting.
        run_capture_consumer(std::move(start));
        EXPECT_TRUE(stop->load());
        EXPECT_FALSE(m_boj->running->load());
        return events->events();
    }

    std::shared_ptr<MeterState> parked()
    {
        // Yields null both when nothing is parked and when the slot cannot be read. Otherwise it
        // is the parked object itself, so a change made through the pointer is seen by the next
        // run.
        return m_boj->parked_meter_state->copy().value_or(nullptr);
    }

    void park(std::shared_ptr<MeterState> state) { m_boj->parked_meter_state->store(std::move(state)); }

    static std::vector<nlohmann::json> named(const std::vector<test::RecordingEmitter::Event>& events,
                                             const std::string& name)
    {
        std::vector<nlohmann::json> out;
        for (const auto& e : events)
            if (e.name == name)
                out.push_back(nlohmann::json::parse(e.payload));
        return out;
    }

    // A finished fight with an unknown boss. Tests vary max_hp, which decides whether such a
    // record is strong enough to keep.
    static Zaznam record(std::uint64_t max_hp)
    {
        Zaznam z;
        z.cas_ms = kStartMs;
        z.boss = "Neznámý";
        z.max_hp = max_hp;
        z.trvani_s = 12;
        z.druh = "neznamy";
        return z;
    }

    fs::path m_dir;
    std::unique_ptr<Boj> m_boj;
    std::vector<TimedMessage> m_dispatched;
};

TEST_F(ProcessingLoop, WithoutPacketsTicksComeEveryHalfSecondAndTheEndIsAnnounced)
{
    auto events = run(0, {}, 5000);
    // Nine ticks plus the closing status make the ten events. The loop below leaves out the last
    // one, which alone reports the end.
    auto stav = named(events, "boj-stav");
    // Turns every 250 ms; ticks at 500, 1000, ... 4500; the stop is seen at 5000.
    ASSERT_EQ(stav.size(), 10u);
    for (std::size_t i = 0; i + 1 < stav.size(); ++i)
        EXPECT_TRUE(stav[i]["spojeni"].is_null());
    EXPECT_FALSE(stav.back()["bezi"].get<bool>());
    EXPECT_FALSE(m_boj->status->copy()->bezi);
}

TEST_F(ProcessingLoop, PendingUnknownRecordIsKeptOnlyWhenStrongAndOldEnough)
{
    struct Case {
        std::uint64_t max_hp;
        std::uint64_t age_at_first_tick;
        bool pending_left;
        bool saved_as_strong;
    };
    // Both limits from each side: at an age of 3000 ms the record still waits, at 3001 ms it is
    // settled. Then 2,000,000 HP is saved as strong and 1,999,999 is dropped without an event.
    const Case cases[] = {
        {2'000'000, 3000, true, false},
        {2'000'000, 3001, false, true},
        {1'999'999, 3001, false, false},
    };
    for (const Case& c : cases) {
        // The file outlives a case, and a record left in it would spoil the count of one below.
        fs::remove(m_boj->history_file);
        auto state = std::make_shared<MeterState>();
        state->processing.clock_base_ms = kStartMs;
        state->fight.pending_unknown_record = record(c.max_hp);
        // The first tick comes 500 ms after the start, with now = base + 500.
        state->fight.pending_unknown_time = kStartMs + 500 - c.age_at_first_tick;
        park(state);
        // Ending at 600 leaves room for one tick only. A second one at 1000 would find the 3000 ms
        // case already 3500 ms old and settle it.
        auto events = run(0, {}, 600);
        auto historie = named(events, "boj-historie");
        EXPECT_EQ(parked()->fight.pending_unknown_record.has_value(), c.pending_left) << c.max_hp << " " << c.age_at_first_tick;
        ASSERT_EQ(historie.size(), c.saved_as_strong ? 1u : 0u);
        if (c.saved_as_strong) {
            EXPECT_EQ(historie[0]["druh"], "silny");
            auto saved = load_history(m_boj->history_file);
            ASSERT_EQ(saved.size(), 1u);
            EXPECT_EQ(saved[0].druh, "silny");
        }
    }
}

TEST_F(ProcessingLoop, PacketsThatAreNotTcpDoNotFreezeTheMeterClock)
{
    auto state = std::make_shared<MeterState>();
    state->processing.clock_base_ms = kStartMs;
    // Well above the strong limit, so the record is announced as soon as the meter's time passes
    // its waiting period.
    state->fight.pending_unknown_record = record(5'000'000);
    state->fight.pending_unknown_time = kStartMs;
    park(state);
    // Sixty packets, at 0, 100, ... 5900 ms, leave no quiet gap as long as a 250 ms turn. Meter
    // time must go on although none of them moves the clock base.
    std::deque<ScriptedPacket> script;
    for (std::uint64_t t = 0; t < 6000; t += 100)
        script.push_back({t, GameTraffic::ipv6_packet(kStartUs)});
    auto events = run(0, std::move(script), 6000);
    EXPECT_EQ(named(events, "boj-historie").size(), 1u);
    EXPECT_EQ(parked()->processing.packets_received, 60u);
    EXPECT_EQ(parked()->processing.clock_base_ms, kStartMs);
}

TEST_F(ProcessingLoop, FightsWhoseSaveFailsAreAnnouncedAndSavedTogetherOnceTheDiskTakesThem)
{
    // A file where the history's folder should be makes every save fail.
    std::ofstream(m_dir / "later") << "x";
    m_boj = std::make_unique<Boj>(BojSetup{m_dir / "nahravky-boje", m_dir / "later" / "historie-boje.json", {}, {}});
    auto state = std::make_shared<MeterState>();
    // Records already finished in the parked state are announced and saved by the next run, so no
    // fight has to be played out.
    state->fight.finished_records.push_back(record(5'000'000));
    Zaznam second = record(6'000'000);
    // A minute later than the first, which gives the order in the file something to show: the
    // newest record is expected first.
    second.cas_ms = kStartMs + 60'000;
    state->fight.finished_records.push_back(second);
    park(state);
    auto first = run(0, {}, 5000);
    EXPECT_EQ(named(first, "boj-historie").size(), 2u);
    // The records have moved from the finished list to the unsaved one, so a later run retries the
    // save without announcing them again.
    EXPECT_TRUE(parked()->fight.finished_records.empty());
    // The slot still holds the state, so the reference stays valid after the temporary pointer is
    // gone, but only until another run replaces or changes it.
    const UnsavedHistory& unsaved = parked()->unsaved_history;
    ASSERT_EQ(unsaved.records.size(), 2u);
    // Ticks kept coming, but the save was not tried again at each of them.
    EXPECT_GT(unsaved.backoff_ms, history_retry_first_ms);
    EXPECT_LT(unsaved.backoff_ms, history_retry_max_ms);

    fs::remove(m_dir / "later");
    fs::create_directories(m_dir / "later");
    // Resumes the parked state, and with it the two unsaved records, now that the folder can be
    // written.
    auto again = run(0, {}, 1200);
    EXPECT_TRUE(named(again, "boj-historie").empty()) << "announced once only";
    EXPECT_TRUE(parked()->unsaved_history.records.empty());
    auto saved = load_history(m_boj->history_file);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].cas_ms, kStartMs + 60'000);
    EXPECT_EQ(saved[1].cas_ms, kStartMs);
}

TEST_F(ProcessingLoop, CurrenciesAreAnnouncedOncePerChangeWhileTheirFileCannotBeWritten)
{
    std::ofstream(m_dir / "later") << "x";
    // The currencies file is kept beside the history file, so the same blocked folder makes its
    // save fail too.
    m_boj = std::make_unique<Boj>(BojSetup{m_dir / "nahravky-boje", m_dir / "later" / "historie-boje.json", {}, {}});
    auto state = std::make_shared<MeterState>();
    state->currencies.znamo = true;
    // Marks the currencies as changed, which leads to one event. The later ticks of this 3000 ms
    // run find no new change and must stay silent.
    state->currencies.view_changed = true;
    park(state);
    auto first = run(0, {}, 3000);
    EXPECT_EQ(named(first, "boj-meny").size(), 1u);
    // The pending write is remembered in the parked state, apart from the announcement. That is
    // how the next run can write the file and emit nothing.
    EXPECT_TRUE(parked()->currencies.file_retry);

    fs::remove(m_dir / "later");
    fs::create_directories(m_dir / "later");
    auto again = run(0, {}, 1200);
    EXPECT_TRUE(named(again, "boj-meny").empty());
    EXPECT_FALSE(parked()->currencies.file_retry);
    EXPECT_TRUE(fs::is_regular_file(m_dir / "later" / "meny-inventar.json"));
}

// Breaks once, at the first event of that name, as a full queue or a bug in a
// serializer would on the processing thread.
class FailingEmitter : public test::RecordingEmitter {
public:
    explicit FailingEmitter(std::string name) : m_name(std::move(name)) {}
    void emit(std::string_view event, std::string json_payload) override
    {
        if (event == m_name && !m_failed) {
            // Set before the throw, so the closing status with the reason gets through. The failed
            // event never reaches the base class and is missing from events().
            m_failed = true;
            throw std::runtime_error("emitter broke");
        }
        RecordingEmitter::emit(event, std::move(json_payload));
    }

private:
    std::string m_name;
    bool m_failed = false;
};

TEST_F(ProcessingLoop, AFailureOnTheThreadWindsDownAndIsReportedInTheStatus)
{
    auto state = std::make_shared<MeterState>();
    // A number no packet of this run could produce, which shows that the counters survive the
    // failure.
    state->processing.packets_received = 7;
    state->fight.finished_records.push_back(record(5'000'000));
    park(state);
    auto events = run(0, {}, 5000, std::make_shared<FailingEmitter>("boj-stav"));

    // A code, a bar and a text that ends with the exception's own message.
    const std::string reason = "kod:interni|processing stopped: emitter broke";
    auto stav = named(events, "boj-stav");
    // The tick at 500 ms throws and is not recorded, so the only status left is the one sent while
    // winding down.
    ASSERT_EQ(stav.size(), 1u) << "the run ended at the failing tick";
    EXPECT_FALSE(stav[0]["bezi"].get<bool>());
    EXPECT_EQ(stav[0]["chyba"], reason);
    EXPECT_EQ(stav[0]["paketu"], 7);
    EXPECT_EQ(m_boj->status->copy()->chyba, reason);
    // The wind-down ran: the record is in the file and the state is parked.
    EXPECT_EQ(load_history(m_boj->history_file).size(), 1u);
    ASSERT_NE(parked(), nullptr);
    EXPECT_EQ(parked()->processing.packets_received, 7u);
}

TEST_F(ProcessingLoop, DataFilesThatAreFoldersReadAsUnreadableAndTheRunGoesOn)
{
    for (const char* name : {"svet.json", "meny-inventar.json", "historie-boje.json", "pety-sbirka.json",
                             "buffy-predmety.json", "buffy-pamet.json"}) {
        // A folder under the file's name exists but cannot be read as a file, which is a different
        // case from a missing file.
        fs::create_directories(m_dir / name);
        // Only a run without a parked state reads the saved files. With the state of the previous
        // name resumed, the folder would not be touched.
        park(nullptr);
        auto stav = named(run(0, {}, 1200), "boj-stav");
        ASSERT_FALSE(stav.empty()) << name;
        EXPECT_TRUE(stav.back()["chyba"].is_null()) << name << ": " << stav.back()["chyba"];
        EXPECT_NE(parked(), nullptr) << name;
        fs::remove_all(m_dir / name);
    }
}

TEST_F(ProcessingLoop, OwnNameTyNeverReachesTheStatus)
{
    for (std::string name : {"Ty", "Alena"}) {
        auto state = std::make_shared<MeterState>();
        state->fight.own_entity = 5;
        state->fight.entity_names[5] = name;
        // The zone is expected in the status for both names, so leaving out the name must not drop
        // the rest.
        state->fight.zone = 210;
        park(state);
        auto stav = named(run(0, {}, 600), "boj-stav");
        ASSERT_FALSE(stav.empty());
        if (name == "Ty")
            EXPECT_TRUE(stav[0]["postava"].is_null());
        else
            EXPECT_EQ(stav[0]["postava"], name);
        EXPECT_EQ(stav[0]["mapa"], 210);
    }
}

TEST_F(ProcessingLoop, StopAndStartResumesCountersAndFightButNotConnections)
{
    GameTraffic traffic;
    std::deque<ScriptedPacket> script;
    // Three sync frames in one packet and one more frame in the next give the 2 packets and 4
    // frames expected at the first tick.
    script.push_back({0, traffic.packet(50000, kStartUs, GameTraffic::three_syncs(kStartMs))});
    script.push_back({10, traffic.packet(50000, kStartUs + 10'000, {GameTraffic::frame(0x4242, {1, 2, 3})})});
    auto first = named(run(0, std::move(script), 800), "boj-stav");
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[0]["spojeni"], "10.0.0.2:50000 \u2192 10.0.0.1:7777");
    EXPECT_EQ(first[0]["paketu"], 2);
    EXPECT_EQ(first[0]["ramcu"], 4);
    auto state = parked();
    ASSERT_TRUE(state);
    // Written through the shared pointer into the parked object, to be found again after the
    // second run.
    state->fight.fight_start = kStartMs;
    EXPECT_EQ(state->processing.path.flows().size(), 1u);

    // This packet raises the packet count to 3 but brings no frame and opens no flow. The old
    // connection must be gone, not merely idle.
    auto second = named(run(0, {{100, traffic.ipv6_packet(kStartUs + 20'000)}}, 800), "boj-stav");
    ASSERT_GE(second.size(), 2u);
    EXPECT_TRUE(second[0]["spojeni"].is_null());
    EXPECT_EQ(second[0]["paketu"], 3);
    EXPECT_EQ(second[0]["ramcu"], 4);
    // The same object, not an equal copy: the state is handed from run to run.
    EXPECT_EQ(parked().get(), state.get());
    EXPECT_EQ(parked()->fight.fight_start, kStartMs);
    EXPECT_EQ(parked()->processing.path.flows().size(), 0u);

    // A parking that found its lock poisoned lost the state: the next run starts afresh.
    test::poison(*m_boj->parked_meter_state);
    auto third = named(run(0, {}, 800), "boj-stav");
    ASSERT_FALSE(third.empty());
    EXPECT_EQ(third[0]["paketu"], 0);
}

TEST_F(ProcessingLoop, StopAndStartKeepsBuffsAndEquipmentAndReadsNoSavedFile)
{
    GameTraffic traffic;
    auto frame_of = [](const GameMessage& m) { return GameTraffic::frame(m.code, m.payload); };
    constexpr std::uint64_t own = 5000;
    auto frames = GameTraffic::three_syncs(kStartMs);
    frames.push_back(frame_of(test::own_character_with_buffs(
        own, "Alena", 2001, 1,
        {{.kind = 18, .instance = 7, .buff_id = 30'000'000, .duration_ms = 300'000,
          .end_server_ms = kStartMs + 250'000, .caster = own}})));
    frames.push_back(frame_of(test::full_inventory({{.serial = 0xA1, .item = 110'100'001, .slot = 1, .level = 7}})));
    (void)run(0, {{0, traffic.packet(50000, kStartUs, frames)}}, 800);
    ASSERT_TRUE(fs::exists(m_dir / "buffy-pamet.json"));

    // Files that now say otherwise are not read by a run that resumes the parked state.
    std::ofstream(m_dir / "buffy-pamet.json") << "{}";
    std::ofstream(m_dir / "buffy-predmety.json") << R"({"30000000":510116005})";
    // Connections are not resumed, so the second run needs its own syncs, here on another port and
    // 10 s later.
    auto again = GameTraffic::three_syncs(kStartMs + 10'000);
    again.push_back(frame_of(test::own_character(own, "Alena", 2001, 1)));
    // The same serial as in the inventory above, raised from 7 to 8. The old level is known only
    // if the equipment was kept.
    again.push_back(frame_of(test::item_level(0xA1, 8)));
    auto events = run(0, {{100, traffic.packet(50001, kStartUs + 10'000'000, again)}}, 800);

    // The record leaves out the remembered buff, which is still live: now an estimate.
    auto buffs = named(events, "boj-buffy");
    ASSERT_FALSE(buffs.empty());
    ASSERT_EQ(buffs.back()["buffy"].size(), 1u);
    const auto& row = buffs.back()["buffy"][0];
    EXPECT_EQ(row["klic"], "b:30000000");
    EXPECT_TRUE(row["odhad"].get<bool>());
    // Turning the buff into an estimate must not move its end.
    EXPECT_EQ(row["konec_ms"], kStartMs + 250'000);
    auto gear = named(events, "boj-vybava");
    ASSERT_FALSE(gear.empty());
    ASSERT_FALSE(gear.back()["zmeny"].empty());
    EXPECT_EQ(gear.back()["zmeny"][0]["druh"], "vylepseno");
    EXPECT_EQ(gear.back()["zmeny"][0]["z"]["uroven"], 7);
    std::ifstream in(m_dir / "buffy-pamet.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{}");
}

TEST_F(ProcessingLoop, RecordingHoldsTheGameConnectionFromItsFirstPacketAndTsharkReadsIt)
{
    m_boj->recording_switch->store(true);
    GameTraffic traffic;
    std::deque<ScriptedPacket> script;
    // Before the game connection exists nothing is recorded.
    script.push_back({0, traffic.packet(50000, kStartUs, {GameTraffic::frame(0x4242, {1})})});
    script.push_back({5, traffic.packet(50000, kStartUs + 5000, GameTraffic::three_syncs(kStartMs))});
    script.push_back({9, traffic.packet(50000, kStartUs + 9000, {GameTraffic::frame(0x4343, {2})})});
    // Copied before the script is moved into run(), to compare with the recorded bytes later.
    std::vector<Bytes> sent;
    for (const auto& s : script)
        sent.push_back(s.packet.data);
    auto events = run(0, std::move(script), 700);

    auto files = std::vector<fs::path>();
    for (const auto& e : fs::directory_iterator(m_boj->recordings_folder))
        files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    // The recordings folder must give other users no permission at all.
    EXPECT_EQ((fs::status(m_boj->recordings_folder).permissions() & fs::perms::others_all), fs::perms::none);
    auto file = test::read_pcap_file(files[0].string());
    EXPECT_EQ(file.link_type, 101);
    // Two of the three packets: the first came before the game connection, while the one whose
    // syncs establish it is already included.
    ASSERT_EQ(file.records.size(), 2u);
    EXPECT_EQ(file.records[0].bytes, sent[1]);
    EXPECT_EQ(file.records[1].bytes, sent[2]);
    auto stav = named(events, "boj-stav");
    ASSERT_FALSE(stav.empty());
    EXPECT_EQ(stav[0]["nahravka"], files[0].filename().string());
    EXPECT_TRUE(stav[0]["nahravat"].get<bool>());
    // The closing status comes after the recording has ended and so names no file.
    EXPECT_TRUE(stav.back()["nahravka"].is_null());

    if (!test::tshark_present())
        GTEST_SKIP() << "tshark is not installed";
    auto facts = test::tshark_facts(files[0].string());
    ASSERT_EQ(facts.size(), 2u);
    for (std::size_t i = 0; i < facts.size(); ++i) {
        // Must hold before the optional is dereferenced below.
        ASSERT_TRUE(facts[i]) << i;
        EXPECT_EQ(*facts[i], *test::our_facts(101, file.records[i].bytes)) << i;
        EXPECT_EQ(facts[i]->sport, "50000");
    }
}

} // namespace
} // namespace zv
