/*
 * Checks where the application keeps its files, what setup does with that choice, and how the main
 * window is shown. Setup runs against a fake application handle and a set of steps whose folders,
 * clock, pruning and state registration are replaced, so the tests work inside a temporary folder.
 * The replaced steps write what they were given into a Recorded, which the tests read after
 * setup_application returns.
 */
#include "aplikace/hlavni_okno.hpp"
#include "aplikace/nastaveni.hpp"
#include "podpora/docasna_slozka.hpp"
#include "podpora/fake_app_handle.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace zv {
namespace {

namespace fs = std::filesystem;

// An empty member means that the step was not called, so a test can tell a skipped step from one
// called with wrong values.
struct Recorded {
    std::optional<AppFolders> registered;
    std::optional<std::pair<fs::path, std::uint64_t>> pruned;
};

// Starts from the system's steps and replaces five of them; the others, among them
// move_autostart_entry, stay as system_setup_steps made them unless a test sets its own. The
// lambdas hold dir and rec by reference, so both must outlive the returned steps. With local_ok
// false the data folder lookup fails, which leads setup to the temporary folder.
SetupSteps steps_with(const test::TempFolder& dir, bool local_ok, Recorded& rec)
{
    SetupSteps s = system_setup_steps();
    s.local_data_folder = [&dir, local_ok]() -> Result<fs::path> {
        if (!local_ok)
            return Error::from_literal(ErrorKind::NotFound, "no HOME");
        return dir.path() / "share";
    };
    s.temp_folder = [&dir]() -> Result<fs::path> { return dir.path() / "tmp"; };
    // A fixed time lets a test compare the value handed to prune exactly.
    s.now_ms = [] { return std::uint64_t{1'700'000'000'000}; };
    s.prune = [&rec](const fs::path& p, std::uint64_t now) { rec.pruned = std::pair{p, now}; };
    s.register_states = [&rec](AppHandle&, const AppFolders& f) -> Result<void> {
        rec.registered = f;
        return {};
    };
    return s;
}

// The application identifier is appended only under the data folder. The fallback leaves it out
// and gives the recordings folder a zv- prefix instead.
TEST(ResolveAppFolders, DataFolderOrTheTemporaryFallback)
{
    auto in_data = resolve_app_folders(fs::path("/home/u/.local/share"), "/tmp/zv-app-1000", "cz.brindlemoor.app");
    EXPECT_EQ(in_data.recordings, fs::path("/home/u/.local/share/cz.brindlemoor.app/nahravky-boje"));
    EXPECT_EQ(in_data.files, fs::path("/home/u/.local/share/cz.brindlemoor.app"));
    EXPECT_FALSE(in_data.in_temp);

    auto fallback = resolve_app_folders(Error::from_literal(ErrorKind::NotFound, "x"), "/tmp/zv-app-1000",
                                        "cz.brindlemoor.app");
    EXPECT_EQ(fallback.recordings, fs::path("/tmp/zv-app-1000/zv-nahravky-boje"));
    // With the fallback the saved files lie in the temporary folder itself.
    EXPECT_EQ(fallback.files, fs::path("/tmp/zv-app-1000"));
    EXPECT_TRUE(fallback.in_temp);
}

TEST(SetupApplication, CreatesTheDataFolderPrunesAndRegistersTheStates)
{
    test::TempFolder dir;
    Recorded rec;
    test::FakeAppHandle app;
    app.add_window("main");
    ASSERT_TRUE(setup_application(app, steps_with(dir, true, rec)).ok());

    const fs::path data = dir.path() / "share" / "cz.brindlemoor.app";
    EXPECT_TRUE(fs::is_directory(data));
    // Only the data folder: the recordings folder is made by the recorder when it writes.
    EXPECT_FALSE(fs::exists(data / "nahravky-boje"));
    ASSERT_TRUE(rec.pruned);
    EXPECT_EQ(rec.pruned->first, data / "nahravky-boje");
    EXPECT_EQ(rec.pruned->second, 1'700'000'000'000u);
    ASSERT_TRUE(rec.registered);
    EXPECT_EQ(rec.registered->files, data);
    EXPECT_TRUE(app.windows["main"].visible);
}

TEST(SetupApplication, WithoutLocalDataEverythingGoesToTheTemporaryFolder)
{
    test::TempFolder dir;
    Recorded rec;
    test::FakeAppHandle app;
    ASSERT_TRUE(setup_application(app, steps_with(dir, false, rec)).ok());
    ASSERT_TRUE(rec.registered);
    EXPECT_EQ(rec.registered->recordings, dir.path() / "tmp" / "zv-nahravky-boje");
    EXPECT_EQ(rec.registered->files, dir.path() / "tmp");
    EXPECT_EQ(rec.pruned->first, dir.path() / "tmp" / "zv-nahravky-boje");
}

TEST(SetupApplication, AnUncreatableDataFolderFallsBackInsteadOfLosingTheFiles)
{
    test::TempFolder dir;
    Recorded rec;
    test::FakeAppHandle app;
    auto steps = steps_with(dir, true, rec);
    // A file where the data folder's parent should be.
    { std::ofstream(dir.path() / "share") << "x"; }
    // With share now a regular file, share/cz.brindlemoor.app cannot be created, although the
    // lookup of the data folder itself succeeded.
    ASSERT_TRUE(setup_application(app, steps).ok());
    ASSERT_TRUE(rec.registered);
    EXPECT_TRUE(rec.registered->in_temp);
    EXPECT_EQ(rec.registered->files, dir.path() / "tmp");
}

TEST(SetupApplication, HiddenStartHidesMain)
{
    test::TempFolder dir;
    Recorded rec;
    test::FakeAppHandle app;
    app.add_window("main");
    app.argv = {"zv-app", "--skryte"};
    ASSERT_TRUE(setup_application(app, steps_with(dir, true, rec)).ok());
    EXPECT_FALSE(app.windows["main"].visible);

    // With no main window to hide, a hidden start must still succeed.
    test::FakeAppHandle without_main;
    without_main.argv = {"zv-app", "--skryte"};
    EXPECT_TRUE(setup_application(without_main, steps_with(dir, true, rec)).ok());
}

TEST(SetupApplication, MovesTheAutostartEntryBeforeTheHiddenStartHidesMain)
{
    test::TempFolder dir;
    Recorded rec;
    test::FakeAppHandle app;
    app.add_window("main");
    app.argv = {"zv-app", "--skryte"};
    auto steps = steps_with(dir, true, rec);
    std::vector<bool> main_visible_at_move;
    // Each call adds one element, so comparing with a single true checks both that the step ran
    // exactly once and that main was still visible then.
    steps.move_autostart_entry = [&] { main_visible_at_move.push_back(app.windows["main"].visible); };
    ASSERT_TRUE(setup_application(app, steps).ok());
    EXPECT_EQ(main_visible_at_move, std::vector<bool>{true});
    EXPECT_FALSE(app.windows["main"].visible);
}

TEST(SetupApplication, AStateRegistrationErrorStopsSetup)
{
    test::TempFolder dir;
    Recorded rec;
    test::FakeAppHandle app;
    auto steps = steps_with(dir, true, rec);
    // Replaces the recording step from steps_with, so rec.registered stays empty in this test.
    steps.register_states = [](AppHandle&, const AppFolders&) -> Result<void> {
        return Error::from_literal(ErrorKind::Internal, "ikona aplikace");
    };
    auto r = setup_application(app, steps);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "ikona aplikace");
}

// The second launch carries --skryte, yet the window must still be shown: the flag hides main only
// at the first start. The fake lists the requests in the order they arrive, so the comparison
// fails if a step is missing, repeated or moved.
TEST(ShowMainWindow, UnminimisesShowsAndFocusesInThatOrder)
{
    test::FakeAppHandle app;
    app.add_window("main");
    app.windows["main"].visible = false;
    app.windows["main"].minimized = true;
    on_second_instance(app, {"zv-app", "--skryte"}, "/");
    EXPECT_EQ(app.requests, (std::vector<std::string>{"unminimize main", "show main", "focus main"}));
    auto& w = app.windows["main"];
    EXPECT_TRUE(w.visible && !w.minimized && w.focused);

    // Without a main window nothing may be requested.
    test::FakeAppHandle none;
    show_main_window(none);
    EXPECT_TRUE(none.requests.empty());
}

} // namespace
} // namespace zv
