/*
 * Checks on a real file system that write_file_atomically either replaces the whole target or
 * fails and leaves what was there. Each test works in its own fresh folder, which the fixture
 * makes before the test and removes after it. Failures are provoked by what stands at the
 * temporary path, at the target path or in place of the parent folder.
 */
#include "spolecne/atomicky_zapis.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace zv {
namespace {

namespace fs = std::filesystem;

class AtomicWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number and the test name keep test processes running side by side out of
        // each other's folders. A folder left by an earlier run under the same number is removed
        // before use.
        m_dir = fs::temp_directory_path() / ("zv-atomic-" + std::to_string(::getpid()) + "-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // A file that can't be opened reads as empty text, so the tests compare with content that
    // isn't empty.
    static std::string read(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path m_dir;
};

TEST_F(AtomicWrite, CreatesAndReplacesTheTargetWithoutLeavingTheTemporary)
{
    fs::path target = m_dir / "svet.json";
    EXPECT_EQ(temporary_path_for(target), m_dir / "svet.json.tmp");

    ASSERT_TRUE(write_file_atomically(target, "first").ok());
    EXPECT_EQ(read(target), "first");
    ASSERT_TRUE(write_file_atomically(target, "[]").ok());
    EXPECT_EQ(read(target), "[]");
    EXPECT_FALSE(fs::exists(m_dir / "svet.json.tmp"));

    // A left-over temporary from an earlier failure is truncated, not appended to.
    { std::ofstream(m_dir / "svet.json.tmp") << "a much longer leftover text"; }
    ASSERT_TRUE(write_file_atomically(target, "x").ok());
    EXPECT_EQ(read(target), "x");
}

TEST_F(AtomicWrite, FailedWriteLeavesTheOldTargetWhole)
{
    fs::path target = m_dir / "historie-boje.json";
    ASSERT_TRUE(write_file_atomically(target, "[1,2,3]").ok());

    // Root ignores permissions, so a folder in the temporary's place makes the write fail.
    fs::create_directory(m_dir / "historie-boje.json.tmp");
    auto r = write_file_atomically(target, "[]");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, ErrorKind::Os);
    // EISDIR is the system's answer to opening a folder for writing. It shows that the write
    // stopped at the temporary, before the target was touched.
    EXPECT_EQ(r.error().os_code, EISDIR);
    EXPECT_NE(r.error().display().find("(os error "), std::string::npos);
    EXPECT_EQ(read(target), "[1,2,3]");
}

TEST_F(AtomicWrite, ALinkInTheTemporarysPlaceIsNotWrittenThrough)
{
    fs::path victim = m_dir / "victim";
    { std::ofstream(victim) << "keep"; }
    fs::create_symlink(victim, m_dir / "svet.json.tmp");
    // The write must fail outright; following the link would have overwritten the victim's text.
    EXPECT_FALSE(write_file_atomically(m_dir / "svet.json", "{}").ok());
    EXPECT_EQ(read(victim), "keep");
}

TEST_F(AtomicWrite, MissingFolderIsNotCreated)
{
    auto r = write_file_atomically(m_dir / "missing" / "x.json", "{}");
    ASSERT_FALSE(r.ok());
    // ENOENT must come through from the system unchanged, and the check below shows that no parent
    // folder was made on the way.
    EXPECT_EQ(r.error().os_code, ENOENT);
    EXPECT_FALSE(fs::exists(m_dir / "missing"));
}

TEST_F(AtomicWrite, TargetThatIsAFolderKeepsItsContent)
{
    fs::path target = m_dir / "meny-inventar.json";
    // The inner folder makes the target non-empty, so its survival shows that nothing was cleared
    // to make room for the file.
    fs::create_directories(target / "inner");
    auto r = write_file_atomically(target, "{}");
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(fs::is_directory(target / "inner"));
}

} // namespace
} // namespace zv
