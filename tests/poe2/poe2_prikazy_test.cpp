/*
 * Runs the log-following commands and the file search against real files and real follower
 * threads. The fixture writes a log with one old death, each of its tests hands the same Poe2Watch
 * to the commands, and results are read back in three ways: the returned CommandAnswer, the events
 * kept by the recording emitter, and the stop flag held in the watch entry. Threads are counted by
 * name through /proc, which ties these checks to Linux. A follower works at its own pace, so its
 * effects are awaited with eventually, while command answers are compared at once.
 */
#include "poe2/poe2_prikazy.hpp"

#include "podpora/recording_emitter.hpp"
#include "poe2/pomocne.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <deque>
#include <stdexcept>
#include <thread>

namespace zv {
namespace {

// One complete log line for a death. With TZ set to UTC its stamp 2024/12/06 19:23:45 becomes
// 1733513025 in the reports. The stamp is the same for each name, so tests tell deaths apart by
// name alone.
std::string death(std::string_view name)
{
    return "2024/12/06 19:23:45 1 3ef2 [INFO Client 1] : " + std::string(name) + " has been slain.\n";
}

// Counts the live threads of this process that carry the follower's name. That name has 15
// characters, the most Linux keeps for a thread, so it can be compared whole. A thread that ends
// between the listing and the read gives an empty name and is not counted.
int follower_threads()
{
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name == "poe2-client-txt" ? 1 : 0;
    }
    return count;
}

// Polls every 5 ms for about 10 seconds and returns false on timeout. The condition is tested
// before the clock, so one that already holds returns without sleeping.
template <typename Condition>
bool eventually(Condition condition)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void expect_answer(const CommandAnswer& answer, bool ok, std::string_view text)
{
    EXPECT_EQ(answer.ok, ok) << answer.text;
    EXPECT_EQ(answer.text, text);
}

// Members are built in declaration order and destroyed in reverse. m_folder must come before
// m_log, which is made from it, and m_tz stands first so that TZ is put back last.
class Poe2Commands : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_options.round_interval = std::chrono::milliseconds(10);
        test::write_file(m_log, death("Old"));
    }

    // The threads read TZ, which the fixture puts back afterwards; let none outlive the test.
    void TearDown() override
    {
        poe2_zastav(m_watch);
        EXPECT_TRUE(eventually([] { return follower_threads() == 0; }));
    }

    // The copy wraps the stored optional in another one; value_or folds both together, so a watch
    // that cannot be copied and an empty one both read as no entry.
    std::optional<Poe2Follow> entry() { return m_watch.follow.copy().value_or(std::nullopt); }

    test::ScopedEnv m_tz{"TZ", "UTC"};
    test::TempFolder m_folder;
    std::filesystem::path m_log = m_folder / "Client.txt";
    Poe2Watch m_watch;
    // A follower thread may outlive the test by a round; it keeps its own share.
    std::shared_ptr<test::RecordingEmitter> m_events = std::make_shared<test::RecordingEmitter>();
    test::RecordingEmitter& m_emitter = *m_events;
    FollowOptions m_options;
};

TEST_F(Poe2Commands, NothingFollowedAnswersEmptyAndNull)
{
    expect_answer(poe2_stav(m_watch), true, "[]");
    expect_answer(poe2_zastav(m_watch), true, "null");
    expect_answer(poe2_stav(m_watch), true, "[]");
    EXPECT_FALSE(poe2_follower_path(m_watch).has_value());
}

TEST_F(Poe2Commands, FollowReportStateAndStop)
{
    expect_answer(poe2_sleduj(m_watch, m_log.string(), m_events, m_options), true, "null");
    EXPECT_EQ(poe2_follower_path(m_watch), m_log);
    EXPECT_TRUE(eventually([] { return follower_threads() == 1; }));

    test::append_file(m_log, death("New"));
    ASSERT_TRUE(eventually([&] { return m_emitter.events().size() == 1; }));
    EXPECT_EQ(m_emitter.events()[0].name, "poe2-udalost");
    EXPECT_EQ(m_emitter.events()[0].payload, R"({"typ":"Smrt","postava":"New","cas":1733513025})");

    // The tail holds the lines written before following began, too.
    expect_answer(poe2_stav(m_watch), true,
        R"([{"typ":"Smrt","postava":"Old","cas":1733513025},{"typ":"Smrt","postava":"New","cas":1733513025}])");

    // Taken before the stop, because stopping clears the entry. The shared pointer keeps the flag
    // readable afterwards.
    std::shared_ptr<std::atomic<bool>> stop = entry()->stop;
    expect_answer(poe2_zastav(m_watch), true, "null");
    EXPECT_TRUE(stop->load());
    EXPECT_FALSE(entry().has_value());
    expect_answer(poe2_stav(m_watch), true, "[]");
    EXPECT_TRUE(eventually([] { return follower_threads() == 0; }));
}

TEST_F(Poe2Commands, AMissingPathOrAFolderIsRefusedAndTheFollowerKeepsRunning)
{
    expect_answer(poe2_sleduj(m_watch, m_log.string(), m_events, m_options), true, "null");
    std::shared_ptr<std::atomic<bool>> stop = entry()->stop;

    std::filesystem::create_directories(m_folder / "logs");
    for (std::filesystem::path refused : {m_folder / "missing.txt", m_folder / "logs", std::filesystem::path()}) {
        expect_answer(poe2_sleduj(m_watch, refused.string(), m_events, m_options), false, "kod:client_txt_nenalezen");
        EXPECT_EQ(poe2_follower_path(m_watch), m_log) << refused;
        EXPECT_FALSE(stop->load()) << refused;
    }
    // Cut at the NUL, this path would name the followed file itself.
    std::string with_nul = m_log.string() + std::string(1, '\0') + "ignored";
    expect_answer(poe2_sleduj(m_watch, with_nul, m_events, m_options), false, "kod:client_txt_nenalezen");
    EXPECT_FALSE(stop->load());
    // The event for this line shows that the first follower survived all four refusals, not just
    // that its flag stayed down.
    test::append_file(m_log, death("StillHeard"));
    EXPECT_TRUE(eventually([&] { return m_emitter.events().size() == 1; }));
}

TEST_F(Poe2Commands, FollowingTheSameFileTwiceLeavesOneFollower)
{
    expect_answer(poe2_sleduj(m_watch, m_log.string(), m_events, m_options), true, "null");
    std::shared_ptr<std::atomic<bool>> first = entry()->stop;
    expect_answer(poe2_sleduj(m_watch, m_log.string(), m_events, m_options), true, "null");
    // The second call replaces the first follower: the old flag is raised and the entry holds a
    // new one. The old thread needs a moment to notice, so the thread count is awaited.
    EXPECT_TRUE(first->load());
    EXPECT_NE(entry()->stop, first);
    ASSERT_TRUE(eventually([] { return follower_threads() == 1; }));

    test::append_file(m_log, death("Once"));
    ASSERT_TRUE(eventually([&] { return m_emitter.events().size() == 1; }));
    // About ten more rounds of 10 ms, time enough for a second follower on the same file to report
    // the death again.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_emitter.events().size(), 1u);
}

TEST_F(Poe2Commands, AnUnreadableFollowedFileIsTheSystemsErrorText)
{
    expect_answer(poe2_sleduj(m_watch, m_log.string(), m_events, m_options), true, "null");
    // The entry stays in the watch, so the state command goes back to the path and fails there.
    // The text after the bar is the system's message for a missing file.
    std::filesystem::remove(m_log);
    expect_answer(poe2_stav(m_watch), false, "kod:interni|No such file or directory (os error 2)");
}

TEST_F(Poe2Commands, APoisonedStateRefusesAndLeavesNoThreadRunning)
{
    // An exception that leaves with() poisons the lock. From then on starting a follower is
    // refused, while reading the state and stopping treat the watch as empty.
    EXPECT_THROW(m_watch.follow.with([](std::optional<Poe2Follow>&) -> int { throw std::runtime_error("boom"); }),
        std::runtime_error);
    ASSERT_TRUE(m_watch.follow.is_poisoned());

    expect_answer(poe2_sleduj(m_watch, m_log.string(), m_events, m_options), false,
        "kod:interni|poisoned lock: another task failed inside");
    EXPECT_TRUE(eventually([] { return follower_threads() == 0; }));
    EXPECT_FALSE(poe2_follower_path(m_watch).has_value());
    expect_answer(poe2_stav(m_watch), true, "[]");
    expect_answer(poe2_zastav(m_watch), true, "null");
}

TEST(Poe2FindCommand, AnswersTheFoundFilesAsTexts)
{
    test::TempFolder folder;
    std::filesystem::path steam = folder / "Steam";
    std::filesystem::path log = steam / "steamapps/common/Path of Exile 2/logs/Client.txt";
    test::write_file(log, "");
    // A name that is not UTF-8 still answers valid text.
    std::filesystem::path odd = folder / "Odd\xFF";
    test::write_file(odd / "steamapps/common/Path of Exile 2/logs/Client.txt", "");

    platforma::GameSearchRoots roots;
    roots.steam_folders.push_back({steam, std::nullopt});
    roots.steam_folders.push_back({odd, std::nullopt});
    CommandAnswer answer = poe2_najdi_client_txt(roots);
    ASSERT_TRUE(answer.ok);
    // The byte 0xFF cannot occur in UTF-8, so it comes back as U+FFFD, the bytes EF BF BD. Arrays
    // compare in order, so the answers must follow the order of steam_folders.
    nlohmann::json expected = {log.string(), (folder / "Odd\xEF\xBF\xBD").string()
            + "/steamapps/common/Path of Exile 2/logs/Client.txt"};
    EXPECT_EQ(nlohmann::json::parse(answer.text), expected);

    expect_answer(poe2_najdi_client_txt(platforma::GameSearchRoots{}), true, "[]");
}

} // namespace
} // namespace zv
