// The one-time step that gives cap_net_raw to the capture helper, with
// stand-ins for pkexec that answer as the real one does; the real setcap runs.

#include "aplikace/spravce.hpp"
#include "platforma/pomocnik_zachytu.hpp"
#include "platforma/proces.hpp"
#include "platforma/spusteni_programu.hpp"
#include "podpora/docasna_slozka.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace zv {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

std::string getcap(const fs::path& file)
{
    auto ran = platforma::run_program("/usr/sbin/getcap", {file.string()});
    return ran ? ran.value().out : "getcap failed";
}

// PATH for the step: the folder with the stand-in first, the system's after.
class StandInPath {
public:
    explicit StandInPath(const fs::path& folder)
    {
        const char* old = std::getenv("PATH");
        if (old)
            m_old = old;
        ::setenv("PATH", (folder.string() + ":/usr/sbin:/usr/bin:/sbin:/bin").c_str(), 1);
    }
    ~StandInPath() { ::setenv("PATH", m_old.c_str(), 1); }
    StandInPath(const StandInPath&) = delete;
    StandInPath& operator=(const StandInPath&) = delete;

private:
    std::string m_old;
};

class CaptureRightsStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "setcap needs root";
        auto built = platforma::capture_helper_path();
        if (!built || !fs::exists(built.value()))
            GTEST_SKIP() << "no capture helper beside the test";
        fs::create_directories(m_dir / "bin");
        fs::create_directories(m_dir / "zv-app");
        // A copy, so that the helper beside the other tests keeps no capability.
        m_helper = m_dir / "zv-app" / "zv-zachyt";
        fs::copy_file(built.value(), m_helper);
    }

    void pkexec(const std::string& body) const
    {
        m_dir.write("bin/pkexec", "#!/bin/sh\n" + body + "\n");
        fs::permissions(m_dir / "bin" / "pkexec", fs::perms::owner_all);
    }

    TempFolder m_dir;
    fs::path m_helper;
};

TEST_F(CaptureRightsStep, OnlyTheHelperCarriesTheCapabilityAfterwards)
{
    pkexec("exec \"$@\"");
    StandInPath path(m_dir / "bin");
    EXPECT_FALSE(platforma::file_has_capture_capability(m_helper));

    auto given = platforma::give_capture_rights_to_helper(m_helper);
    ASSERT_TRUE(given.ok()) << given.error().message;
    EXPECT_TRUE(platforma::file_has_capture_capability(m_helper));
    EXPECT_EQ(getcap(m_helper), m_helper.string() + " cap_net_raw=ep\n");

    // The program never carries one: neither this test program, nor the built zv-app.
    EXPECT_EQ(getcap(platforma::current_executable().value()), "");
    const fs::path program = platforma::current_executable().value().parent_path().parent_path() / "src" / "zv-app";
    if (fs::exists(program)) {
        EXPECT_EQ(getcap(program), "");
    }
}

TEST_F(CaptureRightsStep, EveryFailureSaysWhy)
{
    struct Case {
        const char* what;
        std::optional<std::string> pkexec; // none: not installed
        std::string reason;
    };
    const std::string helper = m_helper.string();
    const Case cases[] = {
        {"pkexec missing", std::nullopt,
         "pkexec is not installed, so the capture helper cannot be given cap_net_raw (as root: setcap cap_net_raw+ep " +
             helper + ")"},
        {"the prompt refused or dismissed",
         "echo 'Error executing command as another user: Not authorized' >&2; exit 126",
         "the request for capture rights was refused or dismissed: Error executing command as another user: Not "
         "authorized"},
        {"no authentication agent",
         "echo 'Error executing command as another user: No authentication agent found.' >&2; exit 127",
         "no authentication agent answered, or the authentication failed: Error executing command as another user: "
         "No authentication agent found."},
        {"setcap itself failed", "echo 'unable to set CAP_SETFCAP effective capability' >&2; exit 1",
         "setcap failed with exit code 1: unable to set CAP_SETFCAP effective capability"},
        {"success that left no capability", "exit 0",
         "setcap succeeded but " + helper + " shows no capability (a file system without extended attributes?)"},
    };
    for (const auto& c : cases) {
        fs::remove(m_dir / "bin" / "pkexec");
        if (c.pkexec)
            pkexec(*c.pkexec);
        StandInPath path(m_dir / "bin");
        // Only the stand-in may answer: the real pkexec, if any, is not on this PATH's first folder
        // but could be later on it, so the missing case needs a PATH without it.
        if (!c.pkexec && !platforma::run_program("/bin/sh", {"-c", "command -v pkexec"}).value().out.empty())
            continue;
        auto given = platforma::give_capture_rights_to_helper(m_helper);
        ASSERT_FALSE(given.ok()) << c.what;
        EXPECT_EQ(given.error().message, c.reason) << c.what;
        EXPECT_FALSE(platforma::file_has_capture_capability(m_helper)) << c.what;
    }

    fs::remove(m_helper);
    auto missing = platforma::give_capture_rights_to_helper(m_helper);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message, "the capture helper " + helper + " is missing");
}

} // namespace
} // namespace zv
