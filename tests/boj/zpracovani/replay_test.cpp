/*
 * Runs whole captures through the replay program inside the test process and checks its exit code,
 * error text, output lines and saved files. Tests build packets with GameTraffic, write them to a
 * pcap file in a temporary folder, and hand its path to the fixture's replay(), which returns the
 * collected output. From that, dispatched() extracts the decoded messages and events() the named
 * events. A connection must deliver three time syncs before its messages are dispatched, which is
 * why the captures begin with them.
 */
#include "boj/zpracovani/replay.hpp"

#include "boj/zpracovani/capture_consumer.hpp"

#include "podpora/game_traffic.hpp"
#include "podpora/pcap_file_writer.hpp"
#include "podpora/planned_capture.hpp"
#include "podpora/payload_builder.hpp"
#include "podpora/replay_output.hpp"
#include "podpora/world_payloads.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace zv {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::GameTraffic;

// Packet times are in microseconds, while syncs and dispatched messages use milliseconds, so both
// forms of the same moment are needed.
constexpr std::uint64_t kStartUs = 1'700'000'000'000'000;
constexpr std::uint64_t kStartMs = kStartUs / 1000;

// The defaulted comparison lets whole vectors be compared at once, which checks time, code, bytes
// and order together.
struct Expected {
    std::uint64_t cas;
    std::uint16_t kod;
    Bytes data;
    bool operator==(const Expected&) const = default;
};

using Output = test::ReplayOutput;

class Replay : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("zv-replay-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Runs within one test share the same data folder, so a later run finds what an earlier one
    // saved. The optional callback can change the options that the arguments alone cannot express.
    Output replay(std::vector<std::string> args, const std::function<void(ReplayOptions&)>& adjust = {})
    {
        return test::replay_in_process(m_dir / "data", std::move(args), adjust);
    }

    fs::path m_dir;
};

// Picks the message lines out of the output in their original order and skips the event lines, so
// the result can be compared directly with a list of Expected.
std::vector<Expected> dispatched(const Output& o)
{
    std::vector<Expected> out;
    for (const auto& l : o.lines)
        if (l.contains("zprava")) {
            const auto& z = l["zprava"];
            Bytes data;
            std::string h = z["data"];
            // Two hex digits make one byte, so "0102" becomes {1, 2}. Writing the bound as i + 1 <
            // size also keeps an empty string from underflowing, as size - 1 would.
            for (std::size_t i = 0; i + 1 < h.size(); i += 2)
                data.push_back(static_cast<std::uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
            out.push_back({z["cas"], z["kod"], data});
        }
    return out;
}

std::vector<nlohmann::json> events(const Output& o, const std::string& name) { return test::replay_events(o, name); }

// Builds the eight payload bytes of a sync, lowest byte first: 0x0102 gives 02 01 and then six
// zeros.
Bytes sync_payload(std::uint64_t ms)
{
    Bytes b;
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<std::uint8_t>(ms >> (8 * i)));
    return b;
}

TEST_F(Replay, DispatchesWhatTheTrafficCarriedWithBacklogAndTakeover)
{
    GameTraffic t;
    std::vector<test::PcapRecord> records;
    std::vector<Expected> expected;
    auto add = [&](const CapturedPacket& p) { records.push_back({p.data, p.capture_time}); };

    // Connection A: a sync and a message wait in its backlog until the third sync chooses it.
    const Bytes sync_frame = GameTraffic::three_syncs(kStartMs)[0];
    add(t.packet(50000, kStartUs, {sync_frame, GameTraffic::frame(0x4242, {1, 2})}));
    add(t.packet(40000, kStartUs + 100, {sync_frame, GameTraffic::frame(0x5151, {9})})); // never chosen
    add(t.packet(50000, kStartUs + 1000, {sync_frame, sync_frame}));
    // Messages from the backlog keep the time of the packet that carried them, not of the one that
    // completed the choice: the first two stay at kStartMs, and the two later syncs are at
    // kStartMs + 1.
    expected.push_back({kStartMs, 54, sync_payload(kStartMs)});
    expected.push_back({kStartMs, 0x4242, {1, 2}});
    expected.push_back({kStartMs + 1, 54, sync_payload(kStartMs)});
    expected.push_back({kStartMs + 1, 54, sync_payload(kStartMs)});
    // The last of these packets comes 2501 ms after the start. Connection B begins at 10000 ms, so
    // A has then been silent for 7499 ms.
    for (std::uint64_t i = 1; i <= 5; ++i) {
        add(t.packet(50000, kStartUs + 1000 + i * 500'000, {GameTraffic::frame(0x4343, {static_cast<std::uint8_t>(i)})}));
        expected.push_back({kStartMs + 1 + i * 500, 0x4343, {static_cast<std::uint8_t>(i)}});
    }
    // Connection B takes over after A has been quiet for over five seconds.
    const std::uint64_t b_us = kStartUs + 10'000'000;
    const Bytes b_sync = GameTraffic::three_syncs(b_us / 1000)[0];
    add(t.packet(50001, b_us, {b_sync, GameTraffic::frame(0x4444, {7})}));
    add(t.packet(50001, b_us + 2000, {b_sync, b_sync}));
    // B goes through the same backlog as A did: its first sync and message are dispatched with
    // their own time once its third sync has arrived.
    expected.push_back({b_us / 1000, 54, sync_payload(b_us / 1000)});
    expected.push_back({b_us / 1000, 0x4444, {7}});
    expected.push_back({b_us / 1000 + 2, 54, sync_payload(b_us / 1000)});
    expected.push_back({b_us / 1000 + 2, 54, sync_payload(b_us / 1000)});
    add(t.packet(50000, b_us + 3000, {GameTraffic::frame(0x4343, {99})})); // A no longer counts
    add(t.packet(50001, b_us + 4000, {GameTraffic::frame(0x4545, {8})}));
    expected.push_back({b_us / 1000 + 4, 0x4545, {8}});

    const auto file = (m_dir / "hra.pcap").string();
    test::write_pcap_file(file, 101, records);
    // Both modes must give identical messages with identical times, so the expected list is
    // shared.
    for (bool fast : {false, true}) {
        std::vector<std::string> args = {"--zpravy", file};
        if (fast)
            args.insert(args.begin(), "--rychle");
        Output o = replay(args);
        ASSERT_EQ(o.exit_code, 0) << o.err;
        EXPECT_EQ(dispatched(o), expected) << (fast ? "fast" : "virtual");
        auto stav = events(o, "boj-stav");
        ASSERT_FALSE(stav.empty());
        EXPECT_FALSE(stav.back()["bezi"].get<bool>());
        EXPECT_EQ(stav.back()["zdroj"], "soubor");
        // The last status counts the whole replay, the quick one too.
        EXPECT_EQ(stav.back()["paketu"], records.size());
        // The two counters differ in scope. All 12 packets count, but only 14 of the 17 frames do:
        // the two on port 40000 and the late one from A are left out.
        EXPECT_EQ(stav.back()["ramcu"], expected.size());
        EXPECT_EQ(stav.back()["spojeni"], "10.0.0.2:50001 \u2192 10.0.0.1:7777");
        // Nothing here waits on time, so virtual time crosses the quiet
        // stretches (and the minute after the end) in single steps.
        if (!fast) {
            EXPECT_LE(stav.size(), 20u);
        }
    }
}

TEST_F(Replay, EveryLinkTypeOfTheDecoderIsReplayed)
{
    // One segment carries the three syncs and the message behind them, so the same stream can be
    // wrapped for different link types and must decode alike.
    test::TcpPacketSpec connection;
    auto syncs = GameTraffic::three_syncs(kStartMs);
    Bytes stream;
    for (const auto& f : syncs)
        stream.insert(stream.end(), f.begin(), f.end());
    auto msg = GameTraffic::frame(0x4242, {5, 6});
    stream.insert(stream.end(), msg.begin(), msg.end());
    std::vector<test::PlannedSegment> plan{{1000, stream}};
    for (int link : {0, 1, 12, 101, 108}) {
        auto records = test::capture_plan(link, connection, plan, std::nullopt, {kStartUs, 1000});
        const auto file = (m_dir / ("l" + std::to_string(link) + ".pcap")).string();
        test::write_pcap_file(file, link, records);
        Output o = replay({"--zpravy", "--rychle", file});
        ASSERT_EQ(o.exit_code, 0) << o.err;
        auto d = dispatched(o);
        // The three syncs are dispatched as well, which puts the message at index 3. The size is
        // asserted first because that index would otherwise be out of range.
        ASSERT_EQ(d.size(), 4u) << link;
        EXPECT_EQ(d[3], (Expected{kStartMs, 0x4242, {5, 6}})) << link;
    }
}

TEST_F(Replay, UnreadableFileExitsWithTwoAndSaysWhy)
{
    std::ofstream(m_dir / "junk.pcap") << "this is not a capture";
    // A file that does not exist and one that is not a capture must end the same way, before a
    // single output line is written.
    for (const auto& f : {m_dir / "missing.pcap", m_dir / "junk.pcap"}) {
        Output o = replay({f.string()});
        EXPECT_EQ(o.exit_code, 2);
        EXPECT_NE(o.err.find("cannot read"), std::string::npos) << o.err;
        EXPECT_TRUE(o.lines.empty());
    }
    // Arguments that cannot be used yield no options at all: an option without its value, an
    // unknown option, and an empty list.
    EXPECT_FALSE(parse_replay_arguments({"--data"}).options);
    EXPECT_FALSE(parse_replay_arguments({"--neznamy", "a.pcap"}).options);
    EXPECT_FALSE(parse_replay_arguments({}).options);
}

// Breaks at the first status, as a fault on the processing thread would.
class BreakingEmitter final : public EventEmitter {
public:
    explicit BreakingEmitter(std::shared_ptr<EventEmitter> target) : m_target(std::move(target)) {}
    void emit(std::string_view event, std::string json_payload) override
    {
        // The flag is set before the throw, so the emitter fails only once. The later status that
        // reports the error must still pass through to the target, or the test could not see it.
        if (event == "boj-stav" && !m_broke) {
            m_broke = true;
            throw std::runtime_error("out of luck");
        }
        m_target->emit(event, std::move(json_payload));
    }

private:
    std::shared_ptr<EventEmitter> m_target;
    bool m_broke = false;
};

TEST_F(Replay, ARunThatFailsExitsWithOneAndSaysWhy)
{
    GameTraffic t;
    const auto file = (m_dir / "a.pcap").string();
    auto p = t.packet(50000, kStartUs, GameTraffic::three_syncs(kStartMs));
    test::write_pcap_file(file, 101, {{p.data, p.capture_time}});
    for (bool fast : {false, true}) {
        std::vector<std::string> args = {file};
        if (fast)
            args.insert(args.begin(), "--rychle");
        Output o = replay(args, [](ReplayOptions& options) {
            // This hook runs on the start data before processing begins. The original emitter is
            // handed to the wrapper before the field is overwritten, so output after the failure
            // still reaches it.
            options.adjust_start = [](CaptureConsumerStart& start) {
                start.emitter = std::make_shared<BreakingEmitter>(start.emitter);
            };
        });
        EXPECT_EQ(o.exit_code, 1) << fast;
        EXPECT_NE(o.err.find("processing stopped: out of luck"), std::string::npos) << o.err;
        // The failure must show up in two places: in the error text with exit code 1, and in a
        // last status that says the run has stopped and carries the same message.
        auto stav = events(o, "boj-stav");
        ASSERT_FALSE(stav.empty());
        EXPECT_FALSE(stav.back()["bezi"].get<bool>());
        EXPECT_EQ(stav.back()["chyba"], "kod:interni|processing stopped: out of luck");
    }
}

TEST_F(Replay, AQuietGapOfAnyLengthIsCrossedInOneStepWithTheSameEvents)
{
    // Two captures that differ only in the gap before their last packet: a
    // minute, and the 136 years that a pcap time can span.
    constexpr std::uint64_t first_us = 1'000'000;
    auto capture = [&](std::uint64_t gap_s) {
        GameTraffic t;
        auto a = t.packet(50000, first_us, GameTraffic::three_syncs(first_us / 1000));
        auto b = t.packet(50000, first_us + gap_s * 1'000'000, {GameTraffic::frame(0x4343, {1})});
        const auto file = (m_dir / ("gap-" + std::to_string(gap_s) + ".pcap")).string();
        test::write_pcap_file(file, 101, {{a.data, a.capture_time}, {b.data, b.capture_time}});
        return replay({"--zpravy", file});
    };
    Output minute = capture(60);
    Output ages = capture(136ull * 31'557'600);
    ASSERT_EQ(minute.exit_code, 0) << minute.err;
    ASSERT_EQ(ages.exit_code, 0) << ages.err;
    // Reduces the output to the kinds of its lines. Times necessarily differ between the two
    // captures, so only the sequence can be compared.
    auto names = [](const Output& o) {
        std::vector<std::string> out;
        for (const auto& l : o.lines)
            out.push_back(l.contains("udalost") ? l["udalost"].get<std::string>() : "zprava");
        return out;
    };
    EXPECT_EQ(names(ages), names(minute));
    // Ticking through 136 years would flood the output, so a small bound shows that the gap was
    // skipped.
    EXPECT_LE(ages.lines.size(), 20u);
    EXPECT_EQ(events(ages, "boj-stav").back()["paketu"], 2);
    // Three syncs and the message after the gap make four frames.
    EXPECT_EQ(events(ages, "boj-stav").back()["ramcu"], 4);
}

TEST_F(Replay, OptionsReachTheCommandsBeforeTheRun)
{
    GameTraffic t;
    const auto file = (m_dir / "a.pcap").string();
    auto p = t.packet(50000, kStartUs, GameTraffic::three_syncs(kStartMs));
    test::write_pcap_file(file, 101, {{p.data, p.capture_time}});
    Output o = replay({"--vse", "--region", "kr", "--postava", "Alena", file});
    ASSERT_EQ(o.exit_code, 0) << o.err;
    auto stav = events(o, "boj-stav");
    ASSERT_FALSE(stav.empty());
    // Even the first status already includes the only packet of the capture.
    EXPECT_EQ(stav[0]["paketu"], 1);
    // The history and recordings live in the data folder.
    EXPECT_TRUE(fs::exists(m_dir / "data"));
}

TEST_F(Replay, WorldAndCurrenciesReachTheirEventsAndFilesAndSurviveTheNextRun)
{
    GameTraffic t;
    auto frame_of = [](const GameMessage& m) { return GameTraffic::frame(m.code, m.payload); };
    // The syncs go first in the same packet, so the connection is already chosen when the reward
    // and currency frames behind them are processed.
    auto frames = GameTraffic::three_syncs(kStartMs);
    frames.push_back(frame_of(test::rewards(2'000'001, {{1'000'000, 3}})));
    frames.push_back(frame_of(test::PayloadBuilder{}.bytes(test::currency_record(9, 930'100'003, 250, 1)).message(4438)));
    auto p = t.packet(50000, kStartUs, frames);
    const auto file = (m_dir / "svet.pcap").string();
    test::write_pcap_file(file, 101, {{p.data, p.capture_time}});

    Output first = replay({file});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    auto svet = events(first, "boj-svet");
    ASSERT_FALSE(svet.empty());
    ASSERT_EQ(svet.back()["odmeny"].size(), 1u);
    auto meny = events(first, "boj-meny");
    ASSERT_FALSE(meny.empty());
    EXPECT_TRUE(meny.back()["znamo"].get<bool>());
    EXPECT_TRUE(fs::exists(m_dir / "data" / "svet.json"));
    EXPECT_TRUE(fs::exists(m_dir / "data" / "meny-inventar.json"));

    // A fresh process reads both files back before its first packet.
    auto q = t.packet(50001, kStartUs + 1'000'000, GameTraffic::three_syncs(kStartMs + 1000));
    // The new capture replaces the old one and holds syncs only, so the currencies reported by the
    // second run can come only from the data folder.
    test::write_pcap_file(file, 101, {{q.data, q.capture_time}});
    Output second = replay({file});
    ASSERT_EQ(second.exit_code, 0) << second.err;
    auto meny_again = events(second, "boj-meny");
    ASSERT_FALSE(meny_again.empty());
    // The first currency event of the new run must equal the last of the old one, so nothing is
    // lost or altered by saving and loading.
    EXPECT_EQ(meny_again.front(), meny.back());
}

TEST_F(Replay, PetCollectionReachesItsEventAndFile)
{
    GameTraffic t;
    auto frames = GameTraffic::three_syncs(kStartMs);
    // The collection: four unread bytes, one pet (id, a repeat of it, level), no souls.
    auto collection = test::PayloadBuilder{}.zeros(4).varint(1).u32le(1).u32le(1).u32le(2).varint(0).build();
    frames.push_back(GameTraffic::frame(144, collection));
    auto p = t.packet(50000, kStartUs, frames);
    const auto file = (m_dir / "pety.pcap").string();
    test::write_pcap_file(file, 101, {{p.data, p.capture_time}});

    Output o = replay({file});
    ASSERT_EQ(o.exit_code, 0) << o.err;
    auto pety = events(o, "boj-pety");
    ASSERT_FALSE(pety.empty());
    EXPECT_TRUE(pety.back()["znama"].get<bool>()) << pety.back().dump();
    // The collection came from a message in this run and not from a saved file, and the flag must
    // tell the two apart.
    EXPECT_FALSE(pety.back()["z_pameti"].get<bool>());
    EXPECT_TRUE(fs::exists(m_dir / "data" / "pety-sbirka.json"));
}

} // namespace
} // namespace zv
