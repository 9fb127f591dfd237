// Capture rights as a normal user meets them: a user made for the test with
// useradd runs the built program (and this test program, for the commands)
// without pkexec, and after the capture helper got cap_net_raw.

#include "aplikace/spravce.hpp"
#include "boj/zpracovani/capture_run.hpp"
#include "platforma/pomocnik_zachytu.hpp"
#include "platforma/proces.hpp"
#include "platforma/spusteni_programu.hpp"
#include "podpora/docasna_slozka.hpp"
#include "podpora/fake_app.hpp"
#include "prikazy/prikazy_cteni.hpp"
#include "prikazy/prikazy_ucet.hpp"
#include "stav/boj.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace zv {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Splits one test binary into two roles: with this variable set the NewUser tests skip, without it
// the AsTheUser tests skip. The user's environment is wiped, so the outer tests have to pass it on
// through as_user.
constexpr const char* inner_marker = "ZV_JAKO_UZIVATEL";

// The code stays -1 when the shell could not be run at all, so a check for 0 fails just as it does
// for a failed command.
struct Shell {
    int code = -1;
    std::string out, err;
};

Shell sh(const std::string& line)
{
    auto ran = platforma::run_program("/bin/sh", {"-c", line});
    if (!ran)
        return {};
    return {ran.value().exit_code, ran.value().out, ran.value().err};
}

// Keeps spaces and dollar signs in a path from the shell. The path itself must hold no single
// quote, and the result cannot stand inside another single-quoted script.
std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

// Strips the file name and then one folder: /b/tests/t gives /b.
fs::path build_folder() { return platforma::current_executable().value().parent_path().parent_path(); }
fs::path built_program() { return build_folder() / "src" / "zv-app"; }
// Strips the file name, aplikace and tests, so /r/tests/aplikace/x.cpp gives /r. This relies on
// the compiler having been given an absolute source path, since run_for changes the working
// folder.
fs::path repository() { return fs::path(__FILE__).parent_path().parent_path().parent_path(); }

bool pkexec_installed() { return !sh("command -v pkexec").out.empty(); }

class NewUser : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv(inner_marker))
            GTEST_SKIP() << "the inner run";
        if (::geteuid() != 0)
            GTEST_SKIP() << "useradd needs root";
        if (sh("command -v useradd && command -v runuser && command -v xvfb-run").code != 0)
            GTEST_SKIP() << "useradd, runuser or xvfb-run missing";
        // The process id keeps test runs going on at the same time from sharing a user; the
        // userdel clears one left behind under the same id.
        m_user = "zvu" + std::to_string(::getpid());
        (void)sh("userdel " + m_user + " 2>/dev/null");
        auto made = sh("useradd --no-create-home --user-group --shell /usr/sbin/nologin " + m_user);
        ASSERT_EQ(made.code, 0) << made.err;
        // Set after the assertion, so TearDown, which GoogleTest also runs after a skip or a
        // failure here, does not delete a user this test did not make.
        m_made = true;
        fs::create_directories(m_home / "run");
        // The home becomes 0755 and the run folder, which serves as XDG_RUNTIME_DIR, 0700. The
        // chown comes last so that it covers both.
        fs::permissions(m_home.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(m_home / "run", fs::perms::owner_all);
        ASSERT_EQ(sh("chown -R " + m_user + ": " + q(m_home.path())).code, 0);
        // A checkout under a private folder (a mktemp -d clone, a home of mode 0700) is out of the user's reach.
        auto reach = sh(as_user() + "test -x " + q(built_program()) + " -a -x " + q(repository() / "scripts" / "with-keyring"));
        if (reach.code != 0)
            GTEST_SKIP() << "the user made for the test cannot reach " << built_program() << " or "
                         << repository() / "scripts" << ": a folder above them is private";
    }
    void TearDown() override
    {
        // The processes have to go first, because userdel refuses a user who still has some
        // running; the short sleep lets them end.
        if (m_made) {
            (void)sh("pkill -KILL -u " + m_user + "; sleep 0.2");
            (void)sh("userdel " + m_user);
        }
    }

    // The user's own clean environment; PATH without a pkexec.
    std::string as_user(const std::string& extra = "") const
    {
        // The command is started without a login shell, so the nologin shell is no obstacle. Text
        // in extra must be NAME=value pairs, as it lands among the arguments of env before the
        // command.
        std::string h = m_home.path().string();
        return "runuser -u " + m_user + " -- env -i HOME=" + h + " PATH=/usr/bin:/bin XDG_RUNTIME_DIR=" + h +
               "/run LANG=C.UTF-8 " + extra + " ";
    }

    // The program run for `seconds` as the user inside `wrapper`, then ended
    // with its whole process group; the text its standard error got, and
    // "running" when it still ran at the end.
    Shell run_for(int seconds, const std::string& inside) const
    {
        std::string h = q(m_home.path());
        // setsid makes $p the leader of a new process group, which is what lets kill -$p reach the
        // wrapper's children too. Standard output is read before the TERM, standard error after
        // the KILL, so messages written while ending are included. A run of 6 seconds takes about
        // 7.
        std::string line = "cd " + h + " && setsid " + as_user() + inside + " >" + h + "/out 2>" + h +
                           "/err & p=$!; sleep " + std::to_string(seconds) +
                           "; kill -0 $p 2>/dev/null && echo running; cat " + h + "/out; kill -TERM -$p 2>/dev/null;"
                           " sleep 1; kill -KILL -$p 2>/dev/null; cat " + h + "/err >&2";
        return sh(line);
    }

    std::string m_user;
    bool m_made = false;
    TempFolder m_home;
};

TEST_F(NewUser, WithoutPkexecTheProgramStartsSaysWhyAndBojSpustCarriesTheReason)
{
    if (pkexec_installed())
        GTEST_SKIP() << "pkexec is installed here";
    if (!fs::exists(built_program()))
        GTEST_SKIP() << "no built program";
    // The expected message names the helper by its full path, beside the program.
    const fs::path helper = built_program().parent_path() / "zv-zachyt";

    auto run = run_for(6, "xvfb-run -a " + q(built_program()) + " --skryte");
    EXPECT_NE(run.out.find("running"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("ZV App: no capture rights: pkexec is not installed, so the capture helper cannot be given "
                           "cap_net_raw (as root: setcap cap_net_raw+ep " + helper.string() + ")\n"),
              std::string::npos)
        << run.err;

    // The commands, as this user, from this test program (its helper lies beside it).
    auto inner = sh(as_user(std::string(inner_marker) + "=1") + q(platforma::current_executable().value()) +
                    " --gtest_filter=AsTheUser.WithoutRightsTheCommandsSayWhy");
    EXPECT_EQ(inner.code, 0) << inner.out << inner.err;
    // Exit code 0 is not enough: GoogleTest also returns it when the filter matches nothing or the
    // test skips, and then reports 0 tests passed.
    EXPECT_NE(inner.out.find("[  PASSED  ] 1 test"), std::string::npos) << inner.out;
}

TEST_F(NewUser, AfterTheHelperGotTheRightsTheTrayTheSecretServiceAndCaptureWork)
{
    if (!fs::exists(built_program()))
        GTEST_SKIP() << "no built program";
    if (sh("command -v dbus-run-session && command -v gnome-keyring-daemon && command -v dbus-send").code != 0)
        GTEST_SKIP() << "no D-Bus session tools or gnome-keyring";
    // A copy of the program, its helper and this test program, as a package would install them.
    TempFolder installed;
    // File capabilities belong to the file they are set on, so the helper in the build folder
    // stays without them and the test above keeps its meaning. setcap must follow the copy, since
    // writing to a file drops its capabilities.
    for (const fs::path& file : {built_program(), built_program().parent_path() / "zv-zachyt",
                                 platforma::current_executable().value()})
        fs::copy_file(file, installed / file.filename().string());
    ASSERT_EQ(sh("setcap cap_net_raw+ep " + q(installed / "zv-zachyt")).code, 0);
    const fs::path program = installed / "zv-app";
    const std::string with_keyring = q(repository() / "scripts" / "with-keyring");

    // The single quotes leave $p to this inner shell, where it is the program's own process id,
    // not the one in run_for. Searching for that id in the bus name ties the tray icon to this
    // very process.
    const std::string probe = "sh -c '" + program.string() +
                              " --skryte & p=$!; sleep 6; "
                              "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                              "org.freedesktop.DBus.ListNames | grep -o \"org.kde.StatusNotifierItem-$p-[0-9]*\"; "
                              "grep CapEff /proc/$p/status; kill $p'";
    // The probe sleeps 6 seconds before it asks the bus, so 9 leaves about 3 for the answers to
    // reach the output file.
    auto run = run_for(9, "xvfb-run -a " + with_keyring + " " + probe);
    EXPECT_NE(run.out.find("org.kde.StatusNotifierItem-"), std::string::npos) << run.out << run.err;
    // The program itself runs with no effective capability; the right sits on the helper alone.
    EXPECT_NE(run.out.find("CapEff:\t0000000000000000"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("no tray icon"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("no capture rights"), std::string::npos) << run.err;
    EXPECT_EQ(sh("getcap " + q(program)).out, "");

    auto inner = sh(as_user(std::string(inner_marker) + "=1") + with_keyring + " " +
                    q(installed / platforma::current_executable().value().filename().string()) +
                    " --gtest_filter=AsTheUser.WithRightsCaptureAndTheCredentialStoreWork");
    EXPECT_EQ(inner.code, 0) << inner.out << inner.err;
    EXPECT_NE(inner.out.find("[  PASSED  ] 1 test"), std::string::npos) << inner.out << inner.err;
}

// The inner runs, as the user made above.
class AsTheUser : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv(inner_marker))
            GTEST_SKIP() << "runs only as the user the outer test makes";
        fs::create_directories(m_dir / "nahravky-boje");
        m_boj = std::make_unique<Boj>(BojSetup{m_dir / "nahravky-boje", m_dir / "historie-boje.json", {}, {}});
    }
    void TearDown() override
    {
        // The pointer is still null when SetUp skipped.
        if (!m_boj)
            return;
        prikazy::boj_zastav(*m_boj);
        // Waits up to 3 seconds, 300 times 10 ms, for the running flag to clear before the
        // fixture's members are destroyed.
        for (int i = 0; i < 300 && m_boj->running->load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // Members are destroyed in reverse order, so m_boj goes before the app and the folder it works
    // with.
    TempFolder m_dir;
    test::FakeApp m_app;
    std::unique_ptr<Boj> m_boj;
};

TEST_F(AsTheUser, WithoutRightsTheCommandsSayWhy)
{
    const std::string helper = platforma::capture_helper_path().value().string();
    EXPECT_FALSE(platforma::has_capture_rights());

    auto answer = prikazy::boj_spust_with(m_app, *m_boj, system_capture_environment());
    EXPECT_FALSE(answer.ok);
    // The answer is a code, a bar and then the readable reason, compared whole so that a change in
    // either part shows.
    EXPECT_EQ(answer.text, "kod:cteni_spravce|the capture helper " + helper +
                               " lacks the cap_net_raw capability; pkexec is not installed to give it (as root: "
                               "setcap cap_net_raw+ep " + helper + ")");

    // What the pages read as "capture rights missing": not running, capture not possible.
    auto status = nlohmann::json::parse(prikazy::boj_stav_with(*m_boj, system_capture_environment()).text);
    EXPECT_FALSE(status["bezi"].get<bool>());
    EXPECT_FALSE(status["npcap"].get<bool>());
    EXPECT_FALSE(status["spravce"].get<bool>());

    auto step = obtain_capture_rights({});
    // An assertion, because the next line dereferences the optional.
    ASSERT_TRUE(step.failure);
    EXPECT_EQ(*step.failure, "kod:cteni_spravce|" + step.reason);
    // rfind from position 0 yields 0 just when the text starts with these words.
    EXPECT_EQ(step.reason.rfind("pkexec is not installed", 0), 0u) << step.reason;
    EXPECT_FALSE(step.relaunched);
}

TEST_F(AsTheUser, WithRightsCaptureAndTheCredentialStoreWork)
{
    // Root could capture without the helper's capability, which would make the checks below prove
    // nothing.
    EXPECT_NE(::geteuid(), 0u);
    EXPECT_TRUE(platforma::has_capture_rights());
    auto answer = prikazy::boj_spust_with(m_app, *m_boj, system_capture_environment());
    EXPECT_TRUE(answer.ok) << answer.text;
    EXPECT_EQ(m_boj->status->copy()->zdroj, std::optional<std::string>("vlastni"));

    // Storing and reading back go through the user's own secret service, which is why the outer
    // test starts this run under with-keyring.
    auto stored = prikazy::ucet_uloz_token("zv-test-token");
    EXPECT_TRUE(stored.ok) << stored.text;
    auto read = prikazy::ucet_nacti_token();
    EXPECT_TRUE(read.ok) << read.text;
    EXPECT_NE(read.text.find("zv-test-token"), std::string::npos) << read.text;
    (void)prikazy::ucet_smaz_token();
}

} // namespace
} // namespace zv
