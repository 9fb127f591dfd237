// The built program as a user starts it, watched from outside through X.

#include "platforma/proces.hpp"
#include "podpora/vystup_prikazu.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts the built binary as a separate process in a throwaway home and judges it by its exit
// status, its captured output, its X windows and the folders it creates. A TempDir has to be
// declared before the Program that uses it: the runtime folder, data folder and log all lie inside
// it, and reverse destruction ends the process before the folder is deleted. Two Programs given
// the same TempDir share a runtime folder, which lets a second launch meet the first. The tests
// poll with time limits because the process runs on its own clock.
extern char** environ;

namespace zv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::run_capture;

// A DISPLAY that is set but empty counts as no display.
bool has_display()
{
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

fs::path program()
{
    // Two steps up from the test binary, then down into the sibling folder: /b/tests/t gives
    // /b/src/zv-app.
    return platforma::current_executable().value().parent_path().parent_path() / "src" / "zv-app";
}

class TempDir {
public:
    TempDir()
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/zv-program-XXXXXX";
        m_path = ::mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(m_path); }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// One started copy of the program with its own user folders.
class Program {
public:
    Program(const TempDir& home, std::vector<std::string> args, bool with_display = true)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string_view v(*e);
            // Each name keeps its "=" so that only that exact variable matches. Those the test
            // sets itself are dropped first, as a duplicate entry would leave it open which one
            // wins. DISPLAY comes back below only when the caller wants it; WAYLAND_DISPLAY stays
            // out, so the windows are found through X.
            for (const char* drop : {"XDG_RUNTIME_DIR=", "XDG_DATA_HOME=", "WAYLAND_DISPLAY=", "ASAN_OPTIONS=", "DISPLAY="})
                if (v.starts_with(drop))
                    goto skip;
            env.emplace_back(v);
        skip:;
        }
        fs::create_directories(home.path() / "run");
        // The XDG rules ask for a runtime folder that only its owner can reach.
        fs::permissions(home.path() / "run", fs::perms::owner_all);
        env.push_back("XDG_RUNTIME_DIR=" + (home.path() / "run").string());
        env.push_back("XDG_DATA_HOME=" + (home.path() / "data").string());
        // The variable is set to nothing on purpose: its presence is what counts. It keeps the
        // start from asking for capture rights, which would put a prompt in the way of the test.
        env.push_back("ZV_BEZ_SPRAVCE=");
        // The copies are ended from outside; the shell's own leak check runs in its window test.
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
        if (with_display && has_display())
            env.push_back(std::string("DISPLAY=") + std::getenv("DISPLAY"));
        // The counter gives each copy its own log, so a second copy in the same home doesn't
        // truncate the first one's output.
        m_log = home.path() / ("log-" + std::to_string(s_count++) + ".txt");

        std::string exe = program().string();
        std::vector<char*> argv{exe.data()};
        // argv and envp hold bare pointers into these strings. The strings must not move or change
        // until the spawn call returns, so env is filled completely before envp is built.
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The actions run in the order they were added: stdout is opened on the log first, then
        // stderr is made a copy of it. Both share one file offset and don't overwrite each other.
        posix_spawn_file_actions_addopen(&fa, 1, m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        EXPECT_EQ(::posix_spawn(&m_pid, exe.c_str(), &fa, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&fa);
    }

    ~Program()
    {
        // A copy already reaped by wait_exit is left alone, because its process id may belong to
        // another process by now. Otherwise the wait after the signal has no limit and lasts until
        // the copy is gone.
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    pid_t pid() const { return m_pid; }

    // The exit status once the copy ended by itself within `limit`.
    std::optional<int> wait_exit(std::chrono::milliseconds limit)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!m_status && std::chrono::steady_clock::now() < end) {
            int status = 0;
            // A death by signal is reported the shell's way, so SIGTERM (15) becomes 143. The
            // result is kept in m_status because a process can be reaped only once; later calls
            // answer from there.
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            else
                std::this_thread::sleep_for(20ms);
        }
        return m_status;
    }

    std::string output() const
    {
        std::ifstream in(m_log);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::vector<std::string> visible_windows() const
    {
        // --all makes xdotool require both the process id and the exact title, so windows of other
        // copies are left out. It prints one id per line.
        std::stringstream ids(run_capture("xdotool search --all --onlyvisible --pid " + std::to_string(m_pid)
                                          + " --name '^ZV App$' 2>/dev/null"));
        std::vector<std::string> out;
        for (std::string id; ids >> id;)
            out.push_back(id);
        return out;
    }

    // Gives the first id found, or nothing once the limit has passed.
    std::optional<std::string> wait_visible_window(std::chrono::milliseconds limit) const
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (auto w = visible_windows(); !w.empty())
                return w.front();
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }

private:
    static inline int s_count = 0;
    pid_t m_pid = -1;
    std::optional<int> m_status;
    fs::path m_log;
};

TEST(Program, WithoutADisplayItSaysSoAndFails)
{
    TempDir home;
    Program p(home, {}, false);
    auto status = p.wait_exit(30s);
    ASSERT_TRUE(status) << "still running without a display";
    EXPECT_NE(*status, 0);
    EXPECT_NE(p.output().find("chyba při běhu aplikace: no display"), std::string::npos) << p.output();
}

TEST(Program, OpensTheFramelessMainWindowAndItsDataFolder)
{
    if (!has_display())
        GTEST_SKIP() << "no display";
    TempDir home;
    Program p(home, {});
    auto window = p.wait_visible_window(30s);
    ASSERT_TRUE(window) << p.output();
    EXPECT_NE(run_capture("xdotool getwindowgeometry " + *window).find("Geometry: 1000x680"), std::string::npos);
    EXPECT_NE(run_capture("xprop -id " + *window + " _NET_WM_NAME").find("= \"ZV App\""), std::string::npos);
    std::string hints = run_capture("xprop -id " + *window + " WM_NORMAL_HINTS");
    EXPECT_NE(hints.find("minimum size: 960 by 600"), std::string::npos) << hints;
    // GTK asks for no decorations through the Motif hints.
    EXPECT_NE(run_capture("xprop -id " + *window + " _MOTIF_WM_HINTS").find("0x2, 0x0, 0x0"), std::string::npos);
    EXPECT_NE(run_capture("xprop -id " + *window + " _NET_WM_ICON").find("Icon (32 x 32)"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(home.path() / "data" / "cz.brindlemoor.app"));
}

TEST(Program, HiddenStartThenASecondLaunchBringsTheWindowAndEndsWithZero)
{
    if (!has_display())
        GTEST_SKIP() << "no display";
    TempDir home;
    Program first(home, {"--skryte"});
    // The socket appearing shows that the first copy holds the single-instance place. Launching
    // the second earlier could let it win that place and turn the roles round.
    const auto socket = home.path() / "run" / "cz.brindlemoor.app.instance";
    auto end = std::chrono::steady_clock::now() + 30s;
    while (!fs::exists(socket) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(fs::exists(socket)) << first.output();
    // Long enough for setup to have run and a window to have appeared, were it shown.
    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(first.visible_windows().empty());
    EXPECT_FALSE(first.wait_exit(0ms));

    // The second copy is also told to start hidden, yet its launch must bring up the first copy's
    // window. The search by process id tells whose window it is.
    Program second(home, {"--skryte"});
    auto status = second.wait_exit(30s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0) << second.output();
    EXPECT_TRUE(first.wait_visible_window(30s)) << first.output();
    EXPECT_TRUE(second.visible_windows().empty());
}

} // namespace
} // namespace zv
