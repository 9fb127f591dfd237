/*
 * Checks the reader that follows a growing log and the one that reads the end of a log in one go.
 * A follower keeps a byte offset, the bytes of an unfinished line and a reference time; a round
 * reads what was appended, and completed lines that parse go to the emitter as JSON. The fixture
 * runs rounds by hand on the test's own thread, so a file can be changed between two rounds
 * without a race, while the thread tests run the real loop with its sleep and stop flag. The tail
 * reader returns its events directly, with no emitter.
 */
#include "poe2/klient_txt_sledovani.hpp"

#include "podpora/recording_emitter.hpp"
#include "poe2/pomocne.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

namespace zv {
namespace {

// The line feed is part of the text, since the follower holds back a line without one. The length
// is 62 bytes plus the name, which matters for the chunk sizes and offsets below.
std::string death(std::string_view name)
{
    return "2024/12/06 19:23:45 1 3ef2 [INFO Client 1] : " + std::string(name) + " has been slain.\n";
}

// The names of the recorded deaths, in order.
std::vector<std::string> slain(const test::RecordingEmitter& emitter)
{
    std::vector<std::string> names;
    for (const auto& event : emitter.events()) {
        EXPECT_EQ(event.name, "poe2-udalost");
        auto json = nlohmann::json::parse(event.payload);
        EXPECT_EQ(json.at("typ"), "Smrt") << event.payload;
        names.push_back(json.at("postava"));
    }
    return names;
}

using Names = std::vector<std::string>;

class FollowerRounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Written before the follower is made. It starts at the end of the file, so Before1 or
        // Before2 among the events means that it read too far back.
        test::write_file(m_log, death("Before1") + death("Before2"));
        Result<Poe2Follower> made = new_poe2_follower(m_log, 1'700'000'000);
        ASSERT_TRUE(made.ok());
        m_follower = std::move(made).value();
    }

    // Works on the same follower each time, so the offset and the pending bytes carry over from
    // one round to the next.
    void round(const FollowOptions& options = {}) { run_follow_round(m_follower, m_emitter, m_stop, options); }

    test::ScopedEnv m_tz{"TZ", "UTC"};
    test::TempFolder m_folder;
    // Built from m_folder, which has to be declared first because members are initialised in
    // order.
    std::filesystem::path m_log = m_folder / "Client.txt";
    Poe2Follower m_follower;
    test::RecordingEmitter m_emitter;
    std::atomic<bool> m_stop{false};
};

TEST_F(FollowerRounds, StartsAtTheEndAndReportsEachAppendedLineOnce)
{
    EXPECT_EQ(m_follower.offset, std::filesystem::file_size(m_log));
    // The reference starts 300 seconds before the time handed in, here at 1,699,999,700.
    EXPECT_EQ(m_follower.reference_time, 1'700'000'000 - 300);

    round();
    EXPECT_TRUE(m_emitter.events().empty());

    test::append_file(m_log, death("A") + death("B"));
    round();
    // Nothing was appended since the last round. A follower that did not advance its offset would
    // report A and B again.
    round();
    test::append_file(m_log, death("C"));
    round();
    EXPECT_EQ(slain(m_emitter), (Names{"A", "B", "C"}));
    EXPECT_EQ(m_emitter.events()[0].payload, R"({"typ":"Smrt","postava":"A","cas":1733513025})");
}

TEST_F(FollowerRounds, ALineWrittenInPiecesIsReportedOnceItsLineFeedArrives)
{
    std::string line = death("Zerka");
    // Puts a carriage return before the line feed. The three writes are then the first 30 bytes,
    // the rest up to and including the carriage return, and the line feed alone.
    line.insert(line.size() - 1, "\r");
    test::append_file(m_log, line.substr(0, 30));
    round();
    test::append_file(m_log, line.substr(30, line.size() - 31));
    round();
    // The death text is complete by now, yet without its line feed it stays pending.
    EXPECT_TRUE(m_emitter.events().empty());
    test::append_file(m_log, "\n");
    round();
    round();
    EXPECT_EQ(slain(m_emitter), (Names{"Zerka"}));
}

TEST_F(FollowerRounds, ATruncatedFileIsReadFromItsStartWithoutTheOldPartialLine)
{
    test::append_file(m_log, "2024/12/06 19:23:45 1 3ef2 [INFO Client 1] : Half");
    round();
    // The new content has 67 bytes, less than the old offset of 187, which is how the truncation
    // shows. Pending bytes kept from before would be joined to the front of the new line and spoil
    // its name.
    test::write_file(m_log, death("Fresh"));
    round();
    EXPECT_EQ(slain(m_emitter), (Names{"Fresh"}));
}

TEST_F(FollowerRounds, AFileReplacedByALongerOneIsReadFromTheOldOffset)
{
    std::uint64_t old_length = m_follower.offset;
    // The same length of other text, then a new line: only the bytes past the offset count.
    std::string replacement = std::string(old_length - 1, '#') + "\n" + death("After");
    auto staged = m_folder / "Client.txt.new";
    test::write_file(staged, replacement);
    // The rename puts a different file under the same name. The follower goes by length and not by
    // file identity, so the first 138 bytes count as already read.
    std::filesystem::rename(staged, m_log);
    round();
    EXPECT_EQ(slain(m_emitter), (Names{"After"}));
}

TEST_F(FollowerRounds, AFileThatDisappearsAndReturnsIsFollowedAgain)
{
    std::filesystem::remove(m_log);
    // A round without the file has to end quietly and leave the follower usable for the next one.
    round();
    EXPECT_TRUE(m_emitter.events().empty());
    test::write_file(m_log, death("Back"));
    round();
    EXPECT_EQ(slain(m_emitter), (Names{"Back"}));
}

TEST_F(FollowerRounds, ALargeBacklogPassesInSmallChunksInOrder)
{
    std::string backlog;
    Names expected;
    for (int i = 0; i < 300; ++i) {
        expected.push_back("P" + std::to_string(i));
        backlog += death(expected.back());
    }
    test::append_file(m_log, backlog);
    FollowOptions options;
    // At 7 bytes a chunk, each line spans about ten chunks and has to be put together from pending
    // bytes. The longest line has 66 bytes, so the limit of 128 drops none.
    options.chunk_bytes = 7;
    options.max_pending_bytes = 128;
    round(options);
    EXPECT_EQ(slain(m_emitter), expected);
    EXPECT_TRUE(m_follower.pending.empty());
    EXPECT_EQ(m_follower.offset, std::filesystem::file_size(m_log));
}

TEST_F(FollowerRounds, AnOverlongLineIsDroppedAndTheNextOneStillCounts)
{
    FollowOptions options;
    options.chunk_bytes = 1;
    options.max_pending_bytes = 100;
    // Byte by byte the pending bytes are dropped at every 101st byte, so after
    // 505 bytes of padding a whole death line is left over; it must not count.
    std::string long_line = std::string(504, 'x') + " " + death("Hidden");
    // The cut at 250 leaves the long line unfinished between two rounds, so the follower has to
    // remember across rounds that it is skipping. The 505 bytes of padding are 5 times 101, so the
    // pending bytes run empty just as Hidden's 68 bytes begin, and those fit the limit of 100.
    test::append_file(m_log, long_line.substr(0, 250));
    round(options);
    EXPECT_LE(m_follower.pending.size(), options.max_pending_bytes);
    test::append_file(m_log, long_line.substr(250) + death("Visible"));
    round(options);
    EXPECT_EQ(slain(m_emitter), (Names{"Visible"}));
}

TEST_F(FollowerRounds, InvalidBytesBecomeReplacementCharacters)
{
    // The literal is split after the byte because the e that follows would otherwise be read as
    // another hex digit.
    test::append_file(m_log, "2024/12/06 19:23:45 1 3ef2 [INFO Client 1] @From Bob: 5\xFF" "ex\n");
    round();
    auto events = m_emitter.events();
    ASSERT_EQ(events.size(), 1u);
    // The invalid byte becomes U+FFFD, three bytes in UTF-8. Left as it was, it would make the
    // JSON parser reject the payload.
    EXPECT_EQ(nlohmann::json::parse(events[0].payload).at("text"), "5\xEF\xBF\xBD" "ex");
}

// Records like the test emitter and raises the stop flag at its first event.
class StoppingEmitter : public test::RecordingEmitter {
public:
    explicit StoppingEmitter(std::atomic<bool>& stop) : m_stop(stop) {}
    void emit(std::string_view event, std::string json_payload) override
    {
        // Records before raising the flag, so the event that causes the stop is itself kept.
        test::RecordingEmitter::emit(event, std::move(json_payload));
        m_stop = true;
    }

private:
    // Refers to the caller's flag, which has to outlive the emitter.
    std::atomic<bool>& m_stop;
};

TEST_F(FollowerRounds, AStopDuringARoundEndsItWithoutReadingFurther)
{
    std::string backlog;
    for (int i = 0; i < 50; ++i)
        backlog += death("P" + std::to_string(i));
    test::append_file(m_log, backlog);
    StoppingEmitter emitter(m_stop);
    FollowOptions options;
    // The line of P0 has exactly 64 bytes, so the first chunk gives one event. The flag raised by
    // it has to be seen before the next chunk is read.
    options.chunk_bytes = 64;
    run_follow_round(m_follower, emitter, m_stop, options);
    EXPECT_EQ(slain(emitter), (Names{"P0"}));
    EXPECT_LT(m_follower.offset, std::filesystem::file_size(m_log));
}

TEST(FollowerMaking, AMissingFileIsTheSystemsError)
{
    test::TempFolder folder;
    Result<Poe2Follower> made = new_poe2_follower(folder / "nothing.txt", 0);
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error().os_code, ENOENT);
    EXPECT_EQ(made.error().display(), "No such file or directory (os error 2)");
}

// Waits until `count` events arrived or a generous deadline passed.
bool wait_for_events(const test::RecordingEmitter& emitter, std::size_t count)
{
    // Polling up to a deadline costs a fast run almost no wait and still gives a slow machine 10
    // seconds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (emitter.events().size() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(FollowerThread, FollowsUntilStoppedAndThenReadsNothingMore)
{
    test::ScopedEnv tz("TZ", "UTC");
    test::TempFolder folder;
    auto log = folder / "Client.txt";
    test::write_file(log, death("Old"));
    auto follower = new_poe2_follower(log, 0);
    ASSERT_TRUE(follower.ok());
    test::RecordingEmitter emitter;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    FollowOptions options;
    options.round_interval = std::chrono::milliseconds(10);
    // std::thread copies its arguments, so the emitter needs std::ref for the events to arrive in
    // this one, while the flag is shared through its pointer. The offset was fixed when the
    // follower was made, so a line appended from here on counts even if the first round comes
    // later.
    std::thread thread(follow_client_txt, std::move(follower).value(), stop, std::ref(emitter), options);

    test::append_file(log, death("A"));
    ASSERT_TRUE(wait_for_events(emitter, 1));
    test::append_file(log, "2024/12/06 19:23:45 1 3ef2 [INFO Client 1] : B has");
    // At 10 milliseconds between rounds, this leaves time for a round to pick up the half line,
    // which then has to wait as pending bytes.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    test::append_file(log, " been slain.\n");
    ASSERT_TRUE(wait_for_events(emitter, 2));

    stop->store(true);
    // Once the thread has joined no round can run, so Late has to stay unreported.
    thread.join();
    test::append_file(log, death("Late"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(slain(emitter), (Names{"A", "B"}));
}

TEST(FollowerThread, AStopDuringTheSleepEndsTheThreadAtOnce)
{
    test::TempFolder folder;
    auto log = folder / "Client.txt";
    test::write_file(log, "");
    auto follower = new_poe2_follower(log, 0);
    ASSERT_TRUE(follower.ok());
    test::RecordingEmitter emitter;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    FollowOptions options;
    // Were the sleep not cut short, the join below would outlast the test's time limit.
    options.round_interval = std::chrono::hours(1);
    std::thread thread(follow_client_txt, std::move(follower).value(), stop, std::ref(emitter), options);
    // Gives the thread time to finish its first round and enter the hour-long sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    stop->store(true);
    thread.join();
}

TEST(FollowerThread, AStopSetBeforeTheFirstRoundReadsNothing)
{
    test::TempFolder folder;
    auto log = folder / "Client.txt";
    test::write_file(log, "");
    auto follower = new_poe2_follower(log, 0);
    ASSERT_TRUE(follower.ok());
    test::append_file(log, death("Never"));
    test::RecordingEmitter emitter;
    auto stop = std::make_shared<std::atomic<bool>>(true);
    // Runs on the calling thread and returns because the flag is tested before anything is read.
    // Never was appended after the follower was made, so a single round would have reported it.
    follow_client_txt(std::move(follower).value(), stop, emitter);
    EXPECT_TRUE(emitter.events().empty());
}

// A death line of exactly `length` bytes, the line feed included; the tick
// field takes up the room, so a cut early in the line leaves a line that would
// still parse.
std::string death_of_length(int index, std::size_t length)
{
    std::string head = "2024/12/06 19:23:45 ";
    std::string tail = " 3ef2 [INFO Client 1] : P" + std::to_string(index) + " has been slain.\n";
    // The length must not be less than head and tail together, or the unsigned subtraction wraps
    // around. For P0 at 100 bytes it leaves 100 - 20 - 43 = 37 sevens.
    return head + std::string(length - head.size() - tail.size(), '7') + tail;
}

std::vector<std::string> tail_names(const std::filesystem::path& log)
{
    auto events = read_client_txt_tail(log);
    EXPECT_TRUE(events.ok());
    std::vector<std::string> names;
    for (const auto& event : events.value())
        names.push_back(std::get<Poe2Smrt>(event).postava);
    return names;
}

TEST(ClientTxtTail, ASmallFileIsReadWhole)
{
    test::ScopedEnv tz("TZ", "UTC");
    test::TempFolder folder;
    auto log = folder / "Client.txt";
    // The last line has no line feed and still counts here, whereas the follower would hold it
    // back. One has to survive as well: the cut at the first line feed applies to files longer
    // than the tail.
    test::write_file(log, death("One") + death("Two") + "2024/12/06 19:23:45 1 3ef2 [INFO Client 1] : Three has been slain.");
    ASSERT_LT(std::filesystem::file_size(log), 262'144u);
    EXPECT_EQ(tail_names(log), (Names{"One", "Two", "Three"}));
}

TEST(ClientTxtTail, ALargeFileGivesItsLastBytesFromTheFirstLineFeedOn)
{
    test::TempFolder folder;
    auto log = folder / "Client.txt";
    std::string content;
    for (int i = 0; i < 3000; ++i)
        content += death_of_length(i, 100);
    // The file exceeds the 262,144 bytes of the tail by 37,856, which decides where the cut falls.
    ASSERT_EQ(content.size(), 300'000u);
    test::write_file(log, content);

    // The tail starts at byte 37,856, in the tick field of line 378; that partial line is dropped.
    Names names = tail_names(log);
    // The cut lies 56 bytes into the line of P378. What is left of that line still holds the
    // client marker and would parse as a death, so a list that starts at P379 shows that the
    // partial line was dropped.
    ASSERT_EQ(names.size(), 3000u - 379u);
    EXPECT_EQ(names.front(), "P379");
    EXPECT_EQ(names.back(), "P2999");
}

TEST(ClientTxtTail, ALargeFileWithoutLineFeedsGivesNothingAndAMissingFileFails)
{
    test::TempFolder folder;
    auto log = folder / "Client.txt";
    // Everything before the first line feed is dropped, and this file has none, so the whole tail
    // goes and the result is empty without being an error.
    test::write_file(log, std::string(300'000, 'x'));
    EXPECT_TRUE(tail_names(log).empty());

    auto missing = read_client_txt_tail(folder / "gone.txt");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().display(), "No such file or directory (os error 2)");
}

} // namespace
} // namespace zv
