/*
 * Exercises the program's handlers against a fake app handle, without a window. Each test
 * registers the states on a temporary folder first, then sends a command whose answer lands in a
 * local variable. For the commands that leave a thread behind, the share count of the event
 * emitter shows whether that thread is still alive.
 */
#include "aplikace/program.hpp"

#include "aplikace/nastaveni.hpp"
#include "podpora/docasna_slozka.hpp"
#include "podpora/fake_app_handle.hpp"
#include "podpora/tcp_klient.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace zv {
namespace {

// Polls every 10 ms for up to 10 s. The condition is tested before the clock, so one that already
// holds succeeds at once.
template <typename Condition>
bool eventually(Condition condition)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(ProgramExit, TheLogFollowerHoldsTheRelayAndStopsAtExit)
{
    test::TempFolder folder;
    folder.write("Client.txt", "");
    ProgramHandlers handlers = program_handlers();
    test::FakeAppHandle app;
    ASSERT_TRUE(handlers.register_states(app, AppFolders{folder / "nahravky-boje", folder.path(), false}).ok());

    std::optional<CommandAnswer> answer;
    CommandCall call{"poe2_sleduj", nlohmann::json{{"cesta", (folder / "Client.txt").string()}}, {}, "main",
                     [&](CommandAnswer a) { answer = std::move(a); }};
    // The runner passed here executes the task at once on the calling thread, which is why the
    // answer can be read on the next line.
    ASSERT_TRUE(handlers.commands(app, std::move(call), [](std::function<void()> task) { task(); }));
    ASSERT_TRUE(answer && answer->ok) << (answer ? answer->text : "no answer");

    // The handle's own share and ours; the thread's is the third.
    EXPECT_EQ(app.emitter_handle().use_count(), 3);
    handlers.exiting(app);
    // The thread lets go of its share some time after the exit call, so the fall from 3 to 2 is
    // polled for.
    EXPECT_TRUE(eventually([&] { return app.emitter_handle().use_count() == 2; }))
        << "the follower thread still runs after the exit";
}

TEST(ProgramExit, TheSignInServerHoldsTheRelayUntilItIsDone)
{
    test::TempFolder folder;
    ProgramHandlers handlers = program_handlers();
    test::FakeAppHandle app;
    ASSERT_TRUE(handlers.register_states(app, AppFolders{folder / "nahravky-boje", folder.path(), false}).ok());

    std::optional<CommandAnswer> answer;
    CommandCall call{"ucet_cekej_na_prihlaseni", nlohmann::json::object(), {}, "main",
                     [&](CommandAnswer a) { answer = std::move(a); }};
    ASSERT_TRUE(handlers.commands(app, std::move(call), [](std::function<void()> task) { task(); }));
    ASSERT_TRUE(answer && answer->ok) << (answer ? answer->text : "no answer");
    // As with the log follower, the third share is the one held by the waiting server.
    EXPECT_EQ(app.emitter_handle().use_count(), 3);

    // The answer's text is the port the server listens on, in decimal.
    const auto port = static_cast<std::uint16_t>(std::stoul(answer->text));
    EXPECT_EQ(test::status_line(test::http_exchange(port, "GET /zv-prihlaseni?code=c&state=s HTTP/1.1\r\n\r\n")),
              "HTTP/1.1 200 OK");
    // One finished request ends the server without any exit call. The events are read only after
    // its share is gone, when it can add no more.
    EXPECT_TRUE(eventually([&] { return app.emitter_handle().use_count() == 2; }));
    ASSERT_EQ(app.events.events().size(), 1u);
    EXPECT_EQ(app.events.events()[0].payload, R"({"code":"c","state":"s"})");
}

TEST(ProgramStart, AWorldFileThatIsAFolderOrTooLargeIsNoWorldAndNoFailure)
{
    for (bool folder_in_place : {true, false}) {
        test::TempFolder folder;
        if (folder_in_place) {
            // This makes svet.json itself a folder, and not an empty one.
            std::filesystem::create_directories(folder / "svet.json" / "inside");
        } else {
            // Sparse: 40 MB on paper, well over the limit.
            std::ofstream(folder / "svet.json");
            // resize_file needs an existing file, so the empty one is created and closed on the
            // line before.
            std::filesystem::resize_file(folder / "svet.json", 40'000'000);
        }
        ProgramHandlers handlers = program_handlers();
        test::FakeAppHandle app;
        ASSERT_TRUE(handlers.register_states(app, AppFolders{folder / "nahravky-boje", folder.path(), false}).ok());

        std::optional<CommandAnswer> answer;
        CommandCall call{"boj_svet", nlohmann::json::object(), {}, "main",
                         [&](CommandAnswer a) { answer = std::move(a); }};
        ASSERT_TRUE(handlers.commands(app, std::move(call), [](std::function<void()> task) { task(); }));
        ASSERT_TRUE(answer && answer->ok);
        // Having no world is a successful answer whose JSON text is null, not an error.
        EXPECT_EQ(answer->text, "null") << folder_in_place;
    }
}

} // namespace
} // namespace zv
