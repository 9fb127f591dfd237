/*
 * Tests the commands and rules for windows, the tray icon, a restart with more rights, and saving
 * to the downloads folder. Most run against a fake app handle that keeps windows and trays in maps
 * and writes down each request, so a test can check the order of requests as well as the resulting
 * state. Leaving the program is just a stored exit code there. The last test works on the real
 * file system and swaps PATH and HOME for its duration.
 */
#include "prikazy/prikazy_okna.hpp"

#include "aplikace/lista.hpp"
#include "platforma/proces.hpp"
#include "podpora/fake_app_handle.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace zv {
namespace {

namespace fs = std::filesystem;

class WindowCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.add_window("main");
        app.windows["main"].config.url = "";
    }
    test::FakeAppHandle app;
};

TEST_F(WindowCommands, OverlayIsBuiltWithItsAttributesAndMinimumSize)
{
    // Positions are rounded to the nearest whole number, so 10.4 gives 10 and -20.6 gives -21. The
    // size 100 x 50 lies below the minimum and is raised to 160 x 96.
    auto a = prikazy::otevri_overlay(app, "boj", 10.4, -20.6, 100, 50);
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.text, "null");
    ASSERT_TRUE(app.has_window("overlay-boj"));
    const WindowConfig& c = app.windows["overlay-boj"].config;
    EXPECT_EQ(c.url, "zv://localhost/overlay?id=boj");
    EXPECT_EQ(c.title, "ZV overlay boj");
    EXPECT_EQ(std::pair(c.width, c.height), std::pair(160, 96));
    EXPECT_EQ(c.min_size, (std::pair{160, 96}));
    EXPECT_EQ(c.position, (std::pair{10, -21}));
    EXPECT_FALSE(c.decorations);
    EXPECT_FALSE(c.shadow);
    EXPECT_TRUE(c.transparent);
    EXPECT_TRUE(c.always_on_top);
    EXPECT_TRUE(c.skip_taskbar);
    EXPECT_FALSE(c.focus);
    EXPECT_TRUE(c.focusable);
    EXPECT_TRUE(c.visible);
    // Ignoring the cursor is a separate request on an existing window, so it has to follow the
    // creation.
    EXPECT_EQ(app.requests, (std::vector<std::string>{"create overlay-boj", "ignore-cursor overlay-boj"}));

    prikazy::otevri_overlay(app, "poe2-obchod", 0, 0, 300, 200);
    const WindowConfig& trade = app.windows["overlay-poe2-obchod"].config;
    EXPECT_EQ(std::pair(trade.width, trade.height), std::pair(300, 200));
    // This overlay must not take the keyboard focus, unlike "boj" above.
    EXPECT_FALSE(trade.focusable);
}

TEST_F(WindowCommands, OverlayGeometryOfAnySizeIsClampedNotOverflowed)
{
    // Converting 1e300 to int is undefined in C++, so the limits must be applied while the values
    // are still floating point. Positions stop at 65536 either way, the width at 16384, and the
    // height -5 rises to 96.
    prikazy::otevri_overlay(app, "x", 1e300, -1e300, 1e300, -5);
    const WindowConfig& c = app.windows["overlay-x"].config;
    EXPECT_EQ(c.position, (std::pair{65536, -65536}));
    EXPECT_EQ(std::pair(c.width, c.height), std::pair(16384, 96));
}

TEST_F(WindowCommands, AnOpenOverlayIsOnlyShown)
{
    prikazy::otevri_overlay(app, "mapa", 5, 5, 200, 200);
    app.windows["overlay-mapa"].visible = false;
    // Forgets the requests of the first opening, so that the list below holds those of the second
    // call alone.
    app.requests.clear();
    auto a = prikazy::otevri_overlay(app, "mapa", 50, 50, 400, 400);
    EXPECT_EQ(a.text, "null");
    EXPECT_EQ(app.requests, (std::vector<std::string>{"show overlay-mapa"}));
    EXPECT_TRUE(app.windows["overlay-mapa"].visible);
    // The new geometry is ignored: the width stays 200, not 400. An overlay the user has moved or
    // resized is thus not reset.
    EXPECT_EQ(app.windows["overlay-mapa"].config.width, 200);
}

TEST_F(WindowCommands, OverlayWithoutAUsableMainWindowFails)
{
    test::FakeAppHandle bare;
    EXPECT_EQ(prikazy::otevri_overlay(bare, "boj", 0, 0, 1, 1).text, "kod:interni|main window missing");

    // The main window exists, but its address has no authority, so no overlay address can be
    // derived from it. The command must fail before it creates a window.
    struct BlankMain : test::FakeAppHandle {
        std::string window_url(std::string_view) override { return "about:blank"; }
    } blank;
    blank.add_window("main");
    auto a = prikazy::otevri_overlay(blank, "boj", 0, 0, 1, 1);
    EXPECT_FALSE(a.ok);
    EXPECT_TRUE(a.text.starts_with("kod:interni|")) << a.text;
    EXPECT_FALSE(blank.has_window("overlay-boj"));
}

TEST_F(WindowCommands, CloseOverlayAnswersNullWhetherOrNotItExists)
{
    prikazy::otevri_overlay(app, "timer", 0, 0, 1, 1);
    EXPECT_EQ(prikazy::zavri_overlay(app, "timer").text, "null");
    EXPECT_FALSE(app.has_window("overlay-timer"));
    // Closing twice gives the same answer, so callers need not know whether the overlay is open.
    EXPECT_EQ(prikazy::zavri_overlay(app, "timer").text, "null");
    EXPECT_EQ(prikazy::zavri_overlay(app, "").text, "null");
    EXPECT_TRUE(app.has_window("main"));
}

TEST_F(WindowCommands, TrayMenuIsRelabelledKeepingItsIds)
{
    EXPECT_EQ(prikazy::nastav_listu(app, "Open", "Overlays", "Quit").text, "null") << "no tray icon yet";
    ASSERT_TRUE(create_program_tray(app));
    const TrayIconConfig& tray = app.trays["zv-lista"];
    EXPECT_EQ(tray.tooltip, "ZV App");
    EXPECT_FALSE(tray.menu_on_left_click);
    // Looks the tray up anew on each call, so it shows the menu as it stands after a relabel.
    auto labels = [&] {
        std::vector<std::string> out;
        for (const auto& item : app.trays["zv-lista"].menu)
            out.push_back(item.id + "=" + item.label);
        return out;
    };
    // The ids stay fixed while the labels change with the language, because the menu handler tells
    // the items apart by id.
    EXPECT_EQ(labels(), (std::vector<std::string>{"otevrit=Otevřít ZV App", "overlaye=Overlaye zap/vyp",
                                                  "konec=Ukončit"}));
    EXPECT_EQ(prikazy::nastav_listu(app, "Open", "Overlays", "Quit").text, "null");
    EXPECT_EQ(labels(), (std::vector<std::string>{"otevrit=Open", "overlaye=Overlays", "konec=Quit"}));

    // The explicit length keeps the zero byte inside the string; without it the label would end
    // after "a" and be valid. The first label is valid too, so a relabel has to check the labels
    // before it changes the menu.
    auto bad = prikazy::nastav_listu(app, "Open", std::string("a\0b", 3), "Quit");
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad.text.starts_with("kod:interni|")) << bad.text;
    EXPECT_EQ(labels()[1], "overlaye=Overlays") << "a failed relabel keeps the old menu";

    // Toggling overlays is passed on as an event, an unknown id does nothing, and "konec" asks to
    // exit with code 0.
    tray.on_menu(app, "overlaye");
    auto events = app.events.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "prepni-overlaye");
    EXPECT_EQ(events[0].payload, "null");
    EXPECT_FALSE(app.exit_code);
    tray.on_menu(app, "neznamy");
    EXPECT_FALSE(app.exit_code);
    tray.on_menu(app, "konec");
    EXPECT_EQ(app.exit_code, 0);
}

TEST_F(WindowCommands, OnlyALeftButtonReleaseOnTheIconShowsMain)
{
    struct Case {
        TrayIconEvent event;
        bool shows;
    };
    using K = TrayEventKind;
    using B = TrayButton;
    using S = TrayButtonState;
    // One press of the button gives a Down and an Up, and acting on the Up alone shows the window
    // once. The Enter and Move rows carry left and Up as well, so the kind of event must be
    // checked too.
    for (const Case& c : std::vector<Case>{{{K::Click, B::Left, S::Up}, true},
                                           {{K::Click, B::Left, S::Down}, false},
                                           {{K::Click, B::Right, S::Up}, false},
                                           {{K::Click, B::Middle, S::Up}, false},
                                           {{K::DoubleClick, B::Left, S::Up}, false},
                                           {{K::Enter, B::Left, S::Up}, false},
                                           {{K::Move, B::Left, S::Up}, false}}) {
        app.requests.clear();
        tray_icon_click(app, c.event);
        EXPECT_EQ(!app.requests.empty(), c.shows) << static_cast<int>(c.event.kind) << static_cast<int>(c.event.button);
    }
}

TEST_F(WindowCommands, ClosingMainHidesItAndEveryOtherWindowCloses)
{
    // True means the rule has dealt with the close and the window must not be destroyed; false
    // lets it close. Labels are compared exactly, so "Main" is not the main window.
    EXPECT_TRUE(close_main_rule(app, "main"));
    EXPECT_FALSE(app.windows["main"].visible);
    EXPECT_FALSE(close_main_rule(app, "overlay-boj"));
    EXPECT_FALSE(close_main_rule(app, "Main"));
    EXPECT_EQ(app.requests, (std::vector<std::string>{"hide main"}));
    EXPECT_FALSE(app.exit_code);
}

TEST_F(WindowCommands, ClosingMainWithoutATrayHostEndsTheProgram)
{
    // With no tray there would be no icon to bring a hidden window back, so closing main ends the
    // program instead.
    app.tray_host = false;
    EXPECT_TRUE(close_main_rule(app, "main"));
    EXPECT_EQ(app.exit_code, 0);
    EXPECT_TRUE(app.requests.empty()) << "not hidden: the program ends with the window shown";
    // Clears the first result, so that the last check sees what the overlay's close does.
    app.exit_code.reset();
    EXPECT_FALSE(close_main_rule(app, "overlay-boj"));
    EXPECT_FALSE(app.exit_code);
}

TEST_F(WindowCommands, RestartHandsOurIdToTheNewCopyAndExitsOnlyWhenItStarted)
{
    // The new copy is told to wait for this process, named by its id, so that the two do not run
    // side by side.
    const std::vector<std::string> wait_for_us = {"--cekej-na", std::to_string(platforma::current_process_id())};

    // The fake handle refuses by default, and without a reason the answer is the bare code.
    auto failed = prikazy::restart_jako_spravce(app);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.text, "kod:cteni_spravce");
    EXPECT_FALSE(app.exit_code) << "a failed restart keeps this process running";

    // The first field is the error text to answer, empty on success. The third, set further down,
    // tells whether a new copy was started, and that alone leads to an exit.
    app.rights_step = {std::string("kod:cteni_spravce|pkexec is not installed"), "pkexec is not installed"};
    auto said_why = prikazy::restart_jako_spravce(app);
    EXPECT_EQ(said_why.text, "kod:cteni_spravce|pkexec is not installed");
    EXPECT_FALSE(app.exit_code);

    // Linux gives the rights to the capture helper: nothing to restart.
    app.rights_step = {std::nullopt, {}, false};
    auto given = prikazy::restart_jako_spravce(app);
    EXPECT_TRUE(given.ok);
    EXPECT_EQ(given.text, "null");
    EXPECT_FALSE(app.exit_code) << "the helper holds the rights; this process keeps running";

    app.rights_step = {std::nullopt, {}, true};
    auto started = prikazy::restart_jako_spravce(app);
    EXPECT_TRUE(started.ok);
    EXPECT_EQ(started.text, "null");
    EXPECT_EQ(app.exit_code, std::optional<int>(0));
    // Four attempts, the two failed ones included, each with the same arguments.
    EXPECT_EQ(app.relaunches, (std::vector<std::vector<std::string>>(4, wait_for_us)));
}

TEST(SaveToDownloads, UsesTheFolderTheDesktopNamesElseHomeDownloads)
{
    char tmpl[] = "/tmp/zv-downloads-XXXXXX";
    fs::path root = ::mkdtemp(tmpl);
    fs::create_directories(root / "bin");
    // The environment belongs to the whole test process, so the old values are kept and put back
    // at the end. getenv gives null for an unset variable, which a string must not be built from.
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    // Only the stand-in tools: the file manager is not asked in a test.
    ::setenv("PATH", (root / "bin").c_str(), 1);
    ::setenv("HOME", root.c_str(), 1);
    test::FakeAppHandle app;

    // The bin folder is still empty, so no tool can name a downloads folder and HOME/Downloads is
    // used.
    auto a = prikazy::uloz_do_stazenych(app, "Šaman", "{\"a\":1}");
    EXPECT_TRUE(a.ok) << a.text;
    // The answer is a JSON string, hence the quotes around the path.
    EXPECT_EQ(a.text, "\"" + (root / "Downloads" / "Šaman.json").string() + "\"");
    EXPECT_TRUE(fs::exists(root / "Downloads" / "Šaman.json"));

    {
        // The inner block closes the stream before the script is run: the text must be on disk,
        // and Linux refuses to execute a file that is still open for writing.
        std::ofstream tool(root / "bin" / "xdg-user-dir");
        // Works with the narrowed PATH because the shell is given by its full path and "[" and
        // echo are built into it.
        tool << "#!/bin/sh\n[ \"$1\" = DOWNLOAD ] && echo " << (root / "Stažené").string() << "\n";
    }
    fs::permissions(root / "bin" / "xdg-user-dir", fs::perms::owner_all);
    // The tool now names a folder that does not exist yet, and it wins over HOME/Downloads. The
    // empty name gets the default stem.
    a = prikazy::uloz_do_stazenych(app, "", "[]");
    EXPECT_EQ(a.text, "\"" + (root / "Stažené" / "zv-vrstva.json").string() + "\"");

    // One byte over the limit of 5242880.
    a = prikazy::uloz_do_stazenych(app, "x", std::string(5242881, ' '));
    EXPECT_EQ(a.text, "kod:interni|export > 5 MB");
    // The reveal runs in the background; it finds no tools and is done well before this.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    ::setenv("PATH", old_path.c_str(), 1);
    ::setenv("HOME", old_home.c_str(), 1);
    fs::remove_all(root);
}

} // namespace
} // namespace zv
