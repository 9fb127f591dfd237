/*
 * Tests the commands that start, stop and report a capture, with fake sources in place of the
 * system's. A start goes through the environment's hooks to a source, which receives a sender; the
 * run lives until the stop flag is seen or the last sender is gone. Because the run has its own
 * thread, the tests stop it, drop the kept senders and wait for the running flag to fall before
 * they go on. Results are read from the command's answer, the shared status and the emitted
 * events.
 */
#include "prikazy/prikazy_cteni.hpp"

#include "boj/zpracovani/capture_run.hpp"
#include "podpora/fake_app.hpp"
#include "podpora/otravit.hpp"
#include "prikazy/prikazy_nahravky.hpp"
#include "stav/boj.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace zv {
namespace {

namespace fs = std::filesystem;

// A capture source that starts nothing but answers as told, keeping the
// sender it was given (as a capture thread would) until the stop flag. It
// keeps it even when it reports no device, so that the run is still up when
// the test reads the status; a real source with no device lets it end at once.
struct FakeSource {
    std::optional<Result<std::size_t>> answer; // none: not expected to be called
    int calls = 0;
    std::vector<PacketSender> kept;

    CaptureStarter starter()
    {
        // Holds a pointer to this object, so the source must outlive the environment built from
        // it. Assigning a new FakeSource to the same member is fine: starters handed out earlier
        // then use the new answer.
        return [this](const StopFlag&, const PacketSender& sender, const DroppedCounter&,
                      const SourceFailure&) -> Result<std::size_t> {
            ++calls;
            // The call is counted before this check, so an unwanted call shows both as an error
            // and in the count.
            if (!answer)
                return Error::from_literal(ErrorKind::Internal, "not expected");
            // Zero devices is also ok here and keeps the sender; an error keeps nothing.
            if (answer->ok())
                kept.push_back(sender);
            return *answer;
        };
    }
};

// Owns a Boj on a folder of its own, two fake sources, and the values the environment hooks
// report.
class CaptureCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("zv-cteni-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_dir / "nahravky-boje");
        m_boj = std::make_unique<Boj>(BojSetup{m_dir / "nahravky-boje", m_dir / "historie-boje.json", {}, {}});
    }
    // The order matters: the stop flag first, then the senders, so that nothing holds the run
    // open, then the wait. The folder goes last because a live run could still be using it.
    void TearDown() override
    {
        prikazy::boj_zastav(*m_boj);
        m_raw.kept.clear();
        m_npcap.kept.clear();
        wait_until_ended();
        fs::remove_all(m_dir);
    }

    // The hooks read the members when they are called, not when the environment is built, so a
    // test sets the members and then runs a command.
    CaptureEnvironment env()
    {
        CaptureEnvironment e;
        e.start_raw_socket = m_raw.starter();
        e.start_npcap = m_npcap.starter();
        e.is_elevated = [this] { return m_elevated; };
        e.npcap_loads = [this] { return m_npcap_loads; };
        e.environment_variable = [this](std::string_view) { return m_zv_cteni; };
        e.missing_rights_reason = [this] { return m_rights_reason; };
        return e;
    }

    // Polls for at most 500 * 10 ms = 5 s, so a run that hangs fails the test instead of blocking
    // it. True means the run has ended.
    bool wait_until_ended()
    {
        for (int i = 0; i < 500 && m_boj->running->load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !m_boj->running->load();
    }

    // Goes through the command rather than the shared record, because the command adds values it
    // works out from the environment.
    nlohmann::json status_answer()
    {
        auto a = prikazy::boj_stav_with(*m_boj, env());
        EXPECT_TRUE(a.ok);
        return nlohmann::json::parse(a.text);
    }

    fs::path m_dir;
    std::unique_ptr<Boj> m_boj;
    test::FakeApp m_app;
    FakeSource m_raw;
    FakeSource m_npcap;
    // Rights are present by default, so a test that sets nothing else takes the raw socket path.
    bool m_elevated = true;
    bool m_npcap_loads = false;
    std::optional<std::string> m_zv_cteni;
    std::optional<std::string> m_rights_reason;
};

Error source_error(std::string text) { return Error::from_literal(ErrorKind::Os, text); }

TEST_F(CaptureCommands, StartAnswersPerSourceOutcome)
{
    // One start: the rights and ZV_CTENI going in, what each source would answer, and what must
    // come out. An empty source answer marks a source that must not be asked.
    struct Case {
        std::string name;
        bool elevated;
        std::optional<std::string> zv_cteni;
        std::optional<Result<std::size_t>> raw;
        std::optional<Result<std::size_t>> npcap;
        bool ok;
        // For a successful start the source named in the status, otherwise the exact error text.
        std::string answer_or_source;
        int raw_calls;
    };
    // Zero devices means different things: from raw it leads on to npcap, from npcap it is still a
    // start. When both fail, the rights decide the code: without them it is kod:cteni_spravce,
    // with them and no raw device kod:adapter_nepustil. ZV_CTENI skips raw only when the whole
    // value equals "npcap" in any letter case; a leading blank or an extra letter leaves the usual
    // order.
    const Case cases[] = {
        {"raw starts", true, {}, Result<std::size_t>(2), {}, true, "vlastni", 1},
        {"raw starts none, npcap starts", true, {}, Result<std::size_t>(0), Result<std::size_t>(1), true, "npcap", 1},
        {"npcap with no device still starts", true, {}, Result<std::size_t>(0), Result<std::size_t>(0), true, "npcap", 1},
        {"raw error handed up unchanged", true, {}, Result<std::size_t>(source_error("GetAdaptersAddresses 8")),
         Result<std::size_t>(source_error("kod:npcap_chybi|x")), false, "GetAdaptersAddresses 8", 1},
        {"raw none and npcap fails", true, {}, Result<std::size_t>(0),
         Result<std::size_t>(source_error("kod:adaptery_seznam|x")), false, "kod:adapter_nepustil", 1},
        {"not elevated", false, {}, Result<std::size_t>(source_error("aplikace neběží jako správce")),
         Result<std::size_t>(source_error("kod:npcap_chybi|x")), false, "kod:cteni_spravce", 1},
        {"not elevated, npcap installed", false, {}, Result<std::size_t>(source_error("aplikace neběží jako správce")),
         Result<std::size_t>(1), true, "npcap", 1},
        {"ZV_CTENI mixed case skips raw", true, std::string("NpCaP"), {}, Result<std::size_t>(1), true, "npcap", 0},
        {"ZV_CTENI npcap, npcap missing", true, std::string("npcap"), {},
         Result<std::size_t>(source_error("kod:npcap_chybi|x")), false, "kod:adapter_nepustil", 0},
        {"ZV_CTENI with a blank tries raw", true, std::string(" npcap"), Result<std::size_t>(1), {}, true, "vlastni", 1},
        {"ZV_CTENI longer tries raw", true, std::string("npcaps"), Result<std::size_t>(1), {}, true, "vlastni", 1},
    };
    for (const Case& c : cases) {
        // A fresh object also sets the call count back to zero for this case.
        m_raw = FakeSource{c.raw};
        m_npcap = FakeSource{c.npcap};
        m_elevated = c.elevated;
        m_zv_cteni = c.zv_cteni;
        auto answer = prikazy::boj_spust_with(m_app, *m_boj, env());
        EXPECT_EQ(answer.ok, c.ok) << c.name << ": " << answer.text;
        EXPECT_EQ(m_raw.calls, c.raw_calls) << c.name;
        auto s = *m_boj->status->copy();
        if (c.ok) {
            EXPECT_EQ(answer.text, "null") << c.name;
            EXPECT_TRUE(s.bezi) << c.name;
            EXPECT_EQ(s.zdroj, c.answer_or_source) << c.name;
            EXPECT_TRUE(m_boj->running->load()) << c.name;
        } else {
            EXPECT_EQ(answer.text, c.answer_or_source) << c.name;
            EXPECT_FALSE(s.bezi) << c.name;
            EXPECT_FALSE(m_boj->running->load()) << c.name;
        }
        // Each case needs the previous run to be over. A start during a run answers "null" without
        // asking a source, and one during a stop is refused, so the next case would test nothing.
        prikazy::boj_zastav(*m_boj);
        m_raw.kept.clear();
        m_npcap.kept.clear();
        ASSERT_TRUE(wait_until_ended()) << c.name;
    }
}

TEST_F(CaptureCommands, SecondStartWhileRunningIsNullAndWhileStoppingIsRefused)
{
    m_raw.answer = Result<std::size_t>(1);
    ASSERT_EQ(prikazy::boj_spust_with(m_app, *m_boj, env()).text, "null");
    // A start during a run is not an error: it answers like a successful one, and the count of 1
    // shows that no source was asked again.
    EXPECT_EQ(prikazy::boj_spust_with(m_app, *m_boj, env()).text, "null");
    EXPECT_EQ(m_raw.calls, 1);
    auto s = status_answer();
    EXPECT_TRUE(s["bezi"].get<bool>());
    // True although the library does not load: rights alone are enough for this field.
    EXPECT_TRUE(s["npcap"].get<bool>());
    EXPECT_EQ(s["zdroj"], "vlastni");
    EXPECT_EQ(s["adapteru"], 1);

    // The source keeps its sender, so the thread runs until its next turn sees the stop.
    prikazy::boj_zastav(*m_boj);
    // The stop only raises a flag, and running stays true until the thread has seen it. A start in
    // that gap gets its own code, so that it is not taken for a run that goes on.
    auto stopping = prikazy::boj_spust_with(m_app, *m_boj, env());
    EXPECT_FALSE(stopping.ok);
    EXPECT_EQ(stopping.text, "kod:cteni_zastavuje");
    ASSERT_TRUE(wait_until_ended());
    EXPECT_EQ(m_raw.calls, 1);
    // Read after the running flag has fallen, so this relies on the closing event being sent
    // before that.
    auto events = m_app.recorded().events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "boj-stav");
    EXPECT_FALSE(nlohmann::json::parse(events.back().payload)["bezi"].get<bool>());
}

TEST_F(CaptureCommands, WithoutRightsTheAnswerCarriesTheSystemsReason)
{
    // The sources fail with a text different from the system's reason, so the answer shows which
    // one was used: the code for missing rights, then "|", then the environment's reason.
    m_raw = FakeSource{Result<std::size_t>(source_error("kod:interni|the capture helper zv-zachyt ended (exit code 3)"))};
    m_npcap = FakeSource{Result<std::size_t>(source_error("kod:interni|the capture helper zv-zachyt ended (exit code 3)"))};
    m_elevated = false;
    m_rights_reason = "the capture helper /opt/zv/zv-zachyt lacks the cap_net_raw capability";
    auto answer = prikazy::boj_spust_with(m_app, *m_boj, env());
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.text, "kod:cteni_spravce|the capture helper /opt/zv/zv-zachyt lacks the cap_net_raw capability");
    EXPECT_FALSE(m_boj->running->load());
}

TEST_F(CaptureCommands, ASourceThatEndsTheRunLeavesItsReasonInTheStatus)
{
    CaptureEnvironment e = env();
    std::thread dying;
    e.start_raw_socket = [&](const StopFlag&, const PacketSender& sender, const DroppedCounter&,
                             const SourceFailure& failure) -> Result<std::size_t> {
        // The thread takes its own copies of the sender and the failure slot, since it outlives
        // this call. The delay lets the start answer first, so that the failure meets a run that
        // is already up.
        dying = std::thread([held = PacketSender(sender), failure]() mutable {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Stored before the sender is released. Releasing the last sender ends the run, and in
            // the other order the run could close before its reason was there.
            failure->store(std::string("kod:interni|the capture helper zv-zachyt ended (killed by signal 9)"));
            held.release();
        });
        return std::size_t{2};
    };
    auto answer = prikazy::boj_spust_with(m_app, *m_boj, e);
    ASSERT_TRUE(answer.ok) << answer.text;
    dying.join();
    ASSERT_TRUE(wait_until_ended());
    auto s = *m_boj->status->copy();
    EXPECT_FALSE(s.bezi);
    EXPECT_EQ(s.chyba, std::optional<std::string>("kod:interni|the capture helper zv-zachyt ended (killed by signal 9)"));

    // The next run starts with the error cleared.
    m_raw = FakeSource{Result<std::size_t>(1)};
    // Uses a new environment with the fixture's source, not the dying one above.
    ASSERT_TRUE(prikazy::boj_spust_with(m_app, *m_boj, env()).ok);
    EXPECT_FALSE(m_boj->status->copy()->chyba);
}

TEST_F(CaptureCommands, StopEndsTheRunUnderAFloodOfPackets)
{
    std::thread flood;
    CaptureEnvironment e = env();
    e.start_raw_socket = [&](const StopFlag& stop, const PacketSender& sender, const DroppedCounter& dropped,
                             const SourceFailure&) -> Result<std::size_t> {
        // Flag, sender and counter are copied because the thread goes on after the starter has
        // returned.
        flood = std::thread([stop, sender, dropped] {
            CapturedPacket p;
            p.data = std::vector<std::uint8_t>(1400, 0x45);
            p.link_type = 101;
            for (std::uint64_t i = 0; !stop->load(); ++i) {
                p.capture_time = 1'700'000'000'000'000 + i;
                // try_send takes the packet by move, so each turn sends a copy and keeps the
                // pattern.
                CapturedPacket copy = p;
                auto outcome = sender.try_send(std::move(copy));
                if (outcome == SendOutcome::Disconnected)
                    break;
                // A full queue counts as a drop and the loop goes on at once. The queue therefore
                // stays close to full, which is the load the stop has to get through.
                if (outcome == SendOutcome::Full)
                    dropped->fetch_add(1);
            }
        });
        return std::size_t{1};
    };
    ASSERT_EQ(prikazy::boj_spust_with(m_app, *m_boj, e).text, "null");
    // Gives the run time to work under load; the packet count checked below must be above zero.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    prikazy::boj_zastav(*m_boj);
    const auto asked = std::chrono::steady_clock::now();
    // Does not leave the test on failure: the flood thread has to be joined first, because
    // destroying a joinable thread ends the program.
    EXPECT_TRUE(wait_until_ended());
    // Tighter than the 5 s wait above: a run that first worked through an endless queue would miss
    // it.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
    flood.join();
    auto s = *m_boj->status->copy();
    EXPECT_FALSE(s.bezi);
    EXPECT_GT(s.paketu, 0u);
    auto events = m_app.recorded().events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_FALSE(nlohmann::json::parse(events.back().payload)["bezi"].get<bool>());
}

TEST_F(CaptureCommands, AllSwitchesOffStartsNothing)
{
    m_boj->requested_switches.store(Funkce{false, false, false, false});
    // The source would start if asked, so the zero calls come from the switches.
    m_raw.answer = Result<std::size_t>(1);
    EXPECT_EQ(prikazy::boj_spust_with(m_app, *m_boj, env()).text, "null");
    EXPECT_EQ(m_raw.calls, 0);
    EXPECT_FALSE(m_boj->status->copy()->bezi);
    EXPECT_FALSE(m_boj->running->load());
}

TEST_F(CaptureCommands, PoisonedStatusRefusesTheStartAndLeavesNothingRunning)
{
    m_raw.answer = Result<std::size_t>(1);
    // The status can no longer be written normally, and the start has to notice this although the
    // source itself succeeds.
    test::poison(*m_boj->status);
    auto a = prikazy::boj_spust_with(m_app, *m_boj, env());
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.text, "kod:interni|poisoned lock: another task failed inside");
    EXPECT_FALSE(m_boj->running->load());
    // The source's threads are told to end.
    auto flag = m_boj->stop_flag_slot.copy();
    // Two layers: the copy itself may fail, and the slot may hold no flag.
    ASSERT_TRUE(flag && *flag);
    EXPECT_TRUE((*flag)->load());
    // The status still answers, read through the poisoned mark.
    EXPECT_FALSE(status_answer()["bezi"].get<bool>());
}

TEST_F(CaptureCommands, StatusComputesRightsLibraryAndFolderSize)
{
    struct Case {
        bool elevated;
        bool npcap_loads;
        bool npcap;
    };
    // 1048576 + 524288 bytes make 1.5 at 1048576 bytes per MB. The third file lacks the "boj-"
    // prefix and is not part of the sum.
    std::ofstream(m_dir / "nahravky-boje" / "boj-5.pcap") << std::string(1048576, 'x');
    std::ofstream(m_dir / "nahravky-boje" / "boj-6.pcap") << std::string(524288, 'x');
    std::ofstream(m_dir / "nahravky-boje" / "jine.pcap") << "x";
    // The npcap field is true when there are rights or when the library loads; only the middle
    // case has neither.
    for (const Case& c : {Case{true, false, true}, Case{false, false, false}, Case{false, true, true}}) {
        m_elevated = c.elevated;
        m_npcap_loads = c.npcap_loads;
        auto s = status_answer();
        EXPECT_EQ(s["spravce"].get<bool>(), c.elevated);
        EXPECT_EQ(s["npcap"].get<bool>(), c.npcap);
        EXPECT_DOUBLE_EQ(s["nahravky_mb"].get<double>(), 1.5);
    }
    // The shared record is not written by the status command.
    EXPECT_FALSE(m_boj->status->copy()->spravce);
}

TEST_F(CaptureCommands, DeletingRecordingsSparesTheOpenFile)
{
    for (const char* name : {"boj-1.pcap", "boj-2.pcap", "boj-3.pcap"})
        std::ofstream(m_dir / "nahravky-boje" / name) << "x";
    // A non-empty folder with a recording's name: it must be neither removed nor counted.
    fs::create_directories(m_dir / "nahravky-boje" / "boj-4.pcap" / "inside");
    // The name in the status is what marks a recording as open, so the answer is 2: boj-1 and
    // boj-3.
    m_boj->status->with([](MeterStatus& s) { s.nahravka = "boj-2.pcap"; });
    auto a = prikazy::boj_smaz_nahravky(*m_boj);
    EXPECT_EQ(a.text, "2");
    EXPECT_TRUE(fs::exists(m_dir / "nahravky-boje" / "boj-2.pcap"));
    EXPECT_FALSE(fs::exists(m_dir / "nahravky-boje" / "boj-1.pcap"));
    EXPECT_TRUE(fs::exists(m_dir / "nahravky-boje" / "boj-4.pcap"));
}

} // namespace
} // namespace zv
