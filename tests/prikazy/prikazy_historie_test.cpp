/*
 * Tests the commands over the fight history file: list, delete one record, and clear. Each test
 * has its own folder and fills the file through save_history_record, then checks the JSON text the
 * commands answer. The failure cases put folders where files are expected.
 */
#include "prikazy/prikazy_historie.hpp"

#include "boj/historie/historie_soubor.hpp"
#include "stav/boj.hpp"

#include <gtest/gtest.h>

#include <random>

namespace zv {
namespace {

namespace fs = std::filesystem;

// A record told apart by its time alone, which is also the key the delete command takes.
Zaznam fight(std::uint64_t cas_ms)
{
    Zaznam z;
    z.cas_ms = cas_ms;
    z.boss = "B";
    z.trvani_s = 9;
    return z;
}

class HistoryCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("zv-prikazy-historie-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_dir);
        m_boj = std::make_unique<Boj>(BojSetup{m_dir / "nahravky-boje", m_dir / "historie-boje.json", std::nullopt, std::nullopt});
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
    std::unique_ptr<Boj> m_boj;
};

TEST_F(HistoryCommands, ListDeleteAndClear)
{
    EXPECT_EQ(prikazy::boj_historie(*m_boj).text, "[]");
    EXPECT_EQ(prikazy::boj_vycisti_historii(*m_boj).text, "null");
    EXPECT_FALSE(fs::exists(m_boj->history_file)) << "clearing creates no file";

    ASSERT_TRUE(save_history_record(m_boj->history_file, fight(5)).ok());
    ASSERT_TRUE(save_history_record(m_boj->history_file, fight(9)).ok());
    auto listed = prikazy::boj_historie(*m_boj);
    ASSERT_TRUE(listed.ok);
    // The record saved last comes first: 9 before 5.
    EXPECT_TRUE(listed.text.starts_with(R"([{"cas_ms":9,)")) << listed.text;

    // Deleting answers with the list that remains, so the caller needs no second request.
    auto after = prikazy::boj_smaz_zaznam(*m_boj, 9);
    ASSERT_TRUE(after.ok);
    EXPECT_TRUE(after.text.starts_with(R"([{"cas_ms":5,)")) << after.text;

    EXPECT_EQ(prikazy::boj_vycisti_historii(*m_boj).text, "null");
    EXPECT_EQ(prikazy::boj_historie(*m_boj).text, "[]");
}

TEST_F(HistoryCommands, AFolderInTheHistorysPlaceListsAsEmpty)
{
    // A folder cannot be read as a file, yet this counts as an empty history and not as an error,
    // for listing and deleting alike.
    fs::create_directories(m_boj->history_file / "inside");
    auto listed = prikazy::boj_historie(*m_boj);
    EXPECT_TRUE(listed.ok);
    EXPECT_EQ(listed.text, "[]");
    auto deleted = prikazy::boj_smaz_zaznam(*m_boj, 5);
    EXPECT_TRUE(deleted.ok);
    EXPECT_EQ(deleted.text, "[]");
}

TEST_F(HistoryCommands, AFailedWriteIsAnInternalError)
{
    ASSERT_TRUE(save_history_record(m_boj->history_file, fight(5)).ok());
    // Saving goes through a ".tmp" file beside the history, and a folder of that name blocks it.
    // The record has to be saved before this, as it takes the same path.
    fs::create_directory(m_boj->history_file.string() + ".tmp");
    // Both commands run while the list is built, before the loop body. The failed delete leaves
    // the record in place, so the clear still has something to write; with no history file it
    // would succeed without writing.
    for (auto answer : {prikazy::boj_smaz_zaznam(*m_boj, 5), prikazy::boj_vycisti_historii(*m_boj)}) {
        EXPECT_FALSE(answer.ok);
        EXPECT_TRUE(answer.text.starts_with("kod:interni|")) << answer.text;
        // The system's own error number has to reach the answer, not just the general code.
        EXPECT_NE(answer.text.find(" (os error "), std::string::npos) << answer.text;
    }
}

} // namespace
} // namespace zv
