// Things other than a regular file in the log's place: a FIFO or a device
// must neither be followed nor block a command on the main thread.
#include "poe2/poe2_prikazy.hpp"

#include "podpora/recording_emitter.hpp"
#include "poe2/pomocne.hpp"

#include <gtest/gtest.h>

#include <future>
#include <sys/stat.h>
#include <thread>

namespace zv {
namespace {

std::string death(std::string_view name)
{
    return "2024/12/06 19:23:45 1 3ef2 [INFO Client 1] : " + std::string(name) + " has been slain.\n";
}

class Poe2SpecialFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_options.round_interval = std::chrono::milliseconds(10);
        test::write_file(m_log, death("Old"));
    }
    void TearDown() override { poe2_zastav(m_watch); }

    // Answers within a few seconds or fails the test instead of hanging it.
    template <typename Call>
    CommandAnswer promptly(Call call)
    {
        auto answer = std::async(std::launch::async, call);
        EXPECT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        return answer.get();
    }

    test::ScopedEnv m_tz{"TZ", "UTC"};
    test::TempFolder m_folder;
    std::filesystem::path m_log = m_folder / "Client.txt";
    std::filesystem::path m_fifo = m_folder / "fifo.txt";
    Poe2Watch m_watch;
    std::shared_ptr<test::RecordingEmitter> m_events = std::make_shared<test::RecordingEmitter>();
    FollowOptions m_options;
};

TEST_F(Poe2SpecialFiles, AFifoOrADeviceIsRefusedAndTheRunningFollowerStays)
{
    ASSERT_EQ(::mkfifo(m_fifo.c_str(), 0600), 0);
    ASSERT_TRUE(poe2_sleduj(m_watch, m_log.string(), m_events, m_options).ok);
    auto stop = m_watch.follow.copy().value()->stop;
    for (const std::filesystem::path& refused : {m_fifo, std::filesystem::path("/dev/null")}) {
        CommandAnswer answer = promptly([&] { return poe2_sleduj(m_watch, refused.string(), m_events, m_options); });
        EXPECT_FALSE(answer.ok) << refused;
        EXPECT_EQ(answer.text, "kod:client_txt_nenalezen");
        EXPECT_EQ(poe2_follower_path(m_watch), m_log);
        EXPECT_FALSE(stop->load());
    }
}

TEST_F(Poe2SpecialFiles, AFollowedFileReplacedByAFifoNeitherBlocksTheStateNorTheStop)
{
    ASSERT_TRUE(poe2_sleduj(m_watch, m_log.string(), m_events, m_options).ok);
    std::filesystem::remove(m_log);
    ASSERT_EQ(::mkfifo(m_log.c_str(), 0600), 0);
    // Give the follower a few rounds on the FIFO.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    CommandAnswer state = promptly([&] { return poe2_stav(m_watch); });
    EXPECT_FALSE(state.ok);
    EXPECT_EQ(state.text, "kod:interni|not a regular file");

    // The follower still sees its stop flag: its thread ends.
    auto stop = m_watch.follow.copy().value()->stop;
    poe2_zastav(m_watch);
    EXPECT_TRUE(stop->load());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_events.use_count() > 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(m_events.use_count(), 1) << "the follower thread let its emitter go";
}

} // namespace
} // namespace zv
