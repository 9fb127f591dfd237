/*
 * Exercises the desktop autostart entry on real files in a fresh temporary folder per test.
 * Writing, reading back and removing go through a folder passed in by the test, while the last
 * test lets the code find that folder through the session's environment. The text of the entry is
 * also checked alone, since its quoting decides whether the launcher starts the right program.
 */
#include "spusteni/autostart_polozka.hpp"
#include "spusteni/spusteni.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace zv {
namespace {

namespace fs = std::filesystem;

class AutostartEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so the template must be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/zv-autostart-XXXXXX";
        m_root = ::mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(m_root); }
    std::string entry()
    {
        // A missing file gives an empty string, so a search in the result fails instead of
        // throwing.
        std::ifstream in(m_root / "autostart" / autostart_entry_name());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path m_root;
};

TEST_F(AutostartEntry, IsWrittenReadAndRemoved)
{
    // The folder doesn't exist yet: asking about it must give false, and the first write has to
    // create it.
    const fs::path folder = m_root / "autostart";
    EXPECT_FALSE(autostart_entry_enabled(folder));
    EXPECT_EQ(set_autostart_entry(folder, true, "/opt/zv/zv-app"), std::nullopt);
    EXPECT_TRUE(autostart_entry_enabled(folder));
    EXPECT_NE(entry().find("\nExec=/opt/zv/zv-app --skryte\n"), std::string::npos) << entry();
    EXPECT_TRUE(entry().starts_with("[Desktop Entry]\nType=Application\n"));
    EXPECT_EQ(set_autostart_entry(folder, true, "/opt/zv/zv-app"), std::nullopt) << "writing again replaces";
    EXPECT_EQ(set_autostart_entry(folder, false, "/opt/zv/zv-app"), std::nullopt);
    EXPECT_FALSE(autostart_entry_enabled(folder));
    EXPECT_EQ(set_autostart_entry(folder, false, "/opt/zv/zv-app"), std::nullopt) << "no entry is no failure";
}

TEST_F(AutostartEntry, ExecQuotesPathsThatTheLauncherWouldSplitOrExpand)
{
    struct Case {
        std::string path, exec;
    };
    // Backslashes pass two levels of escaping, one for the quoted argument and one for the entry's
    // string value. A dollar sign therefore has two backslashes before it in the file, written as
    // four in the literal. A percent sign is doubled, and letters outside ASCII need no quotes.
    for (const Case& c : std::vector<Case>{
             {"/opt/Hry a co/zv-app", "Exec=\"/opt/Hry a co/zv-app\" --skryte"},
             {"/opt/100%/zv-app", "Exec=\"/opt/100%%/zv-app\" --skryte"},
             {"/opt/$HOME/zv", "Exec=\"/opt/\\\\$HOME/zv\" --skryte"},
             {"/opt/a\"b/zv", "Exec=\"/opt/a\\\\\"b/zv\" --skryte"},
             {"/opt/Šaman/zv", "Exec=/opt/Šaman/zv --skryte"},
         }) {
        auto text = autostart_entry_text(c.path);
        ASSERT_TRUE(text) << c.path;
        EXPECT_NE(text.value().find("\n" + c.exec + "\n"), std::string::npos) << c.path << "\n" << text.value();
    }
    // A line feed in the path would begin a new key line in the entry, so no text is produced at
    // all.
    EXPECT_FALSE(autostart_entry_text("/opt/a\nExec=evil"));
    EXPECT_FALSE(autostart_entry_text("/opt/\xFF"));
}

TEST_F(AutostartEntry, AnEntrySwitchedOffByTheDesktopCountsAsOff)
{
    fs::create_directories(m_root / "autostart");
    for (std::string off : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        std::ofstream(m_root / "autostart" / autostart_entry_name())
            << "[Desktop Entry]\nType=Application\nExec=/x --skryte\n" << off << "\n";
        EXPECT_FALSE(autostart_entry_enabled(m_root / "autostart")) << off;
    }
    std::ofstream(m_root / "autostart" / autostart_entry_name())
        << "[Desktop Entry]\nExec=/x\n[Desktop Action x]\nHidden=true\n";
    EXPECT_TRUE(autostart_entry_enabled(m_root / "autostart")) << "another group's keys do not count";
}

TEST_F(AutostartEntry, TheCommandsUseTheConfigurationFolderOfTheSession)
{
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", m_root.c_str(), 1);
    EXPECT_FALSE(autostart_task_exists());
    EXPECT_EQ(set_autostart_task(true), std::nullopt);
    EXPECT_TRUE(autostart_task_exists());
    EXPECT_NE(entry().find(" --skryte\n"), std::string::npos);
    EXPECT_EQ(set_autostart_task(false), std::nullopt);
    EXPECT_FALSE(autostart_task_exists());
    // An unset variable and an empty one are different states, so the variable is removed again if
    // it was not there before. The checks above are EXPECTs, which let a failing test still get
    // here.
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace zv
