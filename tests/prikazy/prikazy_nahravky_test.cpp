/*
 * Tests the command that shows the recordings folder in the file manager. It makes the folder if
 * needed and passes the path to the app handle; a failure in either step comes back as an internal
 * error. The fake handle notes the paths it was asked to open.
 */
#include "prikazy/prikazy_nahravky.hpp"

#include "podpora/fake_app_handle.hpp"
#include "stav/boj.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace zv {
namespace {

namespace fs = std::filesystem;

class OpenRecordings : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("zv-otevri-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
    test::FakeAppHandle m_app;
};

TEST_F(OpenRecordings, CreatesTheFolderAndHandsItToTheOpener)
{
    // Neither "data" nor the folder inside it exists yet, so the command must create both levels.
    auto folder = m_dir / "data" / "nahravky-boje";
    Boj boj(BojSetup{folder, m_dir / "data" / "historie-boje.json", std::nullopt, std::nullopt});
    auto answer = prikazy::boj_otevri_nahravky(m_app, boj);
    EXPECT_TRUE(answer.ok) << answer.text;
    EXPECT_EQ(answer.text, "null");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(m_app.opened, (std::vector<fs::path>{folder}));
}

TEST_F(OpenRecordings, FailuresAreInternalErrors)
{
    // A plain file stands where a parent folder is needed, so the folder cannot be made. The
    // opener must then not be called at all.
    std::ofstream(m_dir / "soubor").put('x');
    Boj blocked(BojSetup{m_dir / "soubor" / "nahravky-boje", m_dir / "historie-boje.json", std::nullopt, std::nullopt});
    auto no_folder = prikazy::boj_otevri_nahravky(m_app, blocked);
    EXPECT_FALSE(no_folder.ok);
    EXPECT_TRUE(no_folder.text.starts_with("kod:interni|")) << no_folder.text;
    EXPECT_TRUE(m_app.opened.empty());

    // A handle without a file manager: the opener's error comes back as an internal error.
    struct NoOpener : AppHandle {
        // Overrides the emitter alone, so opening a folder falls to the answer of the AppHandle
        // base.
        test::RecordingEmitter events;
        EventEmitter& emitter() override { return events; }
    } bare;
    Boj boj(BojSetup{m_dir / "nahravky-boje", m_dir / "historie-boje.json", std::nullopt, std::nullopt});
    EXPECT_EQ(prikazy::boj_otevri_nahravky(bare, boj).text, "kod:interni|no opener");
}

} // namespace
} // namespace zv
