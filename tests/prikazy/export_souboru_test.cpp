/*
 * Tests how a user-given name becomes an export file name and how the text is then stored. The
 * name rules are checked as plain string functions. The saving tests then run save_export against
 * a temporary root that each test gets fresh and that is removed afterwards. Together they pin one
 * promise: an export takes a free numbered name or fails, and what already stood in the folder
 * stays untouched.
 */
#include "prikazy/export_souboru.hpp"

#include "spolecne/cteni_souboru.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace zv {
namespace {

namespace fs = std::filesystem;

TEST(ExportStem, FollowsTheNameRules)
{
    struct Case {
        std::string nazev, stem;
    };
    // The order of the steps shows in the odd rows. "x.json .json" loses its last ".json", leaving
    // "x.json ", and the blank is trimmed after that, so the inner suffix survives;
    // "report.json.json" loses both. In " . a . " the outer blanks go first and the dots next, and
    // the blanks this uncovers stay: " a ". A name with nothing left gets the default stem.
    for (const Case& c : std::vector<Case>{
             {"Mapa: Abyss 1.json", "Mapa Abyss 1"},
             {"report.json.json", "report"},
             {"report.JSON", "report.JSON"},
             {"...", "zv-vrstva"},
             {":/\\*?", "zv-vrstva"},
             {"", "zv-vrstva"},
             {"Šaman", "Šaman"},
             {"  \u00A0 boss_1-a \u3000 ", "boss_1-a"},
             {".skryty.", "skryty"},
             {" . a . ", " a "},
             {"x.json .json", "x.json"},
             {"Ω٣½", "Ω٣½"},
             {"a/../../b", "a....b"},
             {"😀", "zv-vrstva"},
         })
        EXPECT_EQ(export_stem(c.nazev), c.stem) << c.nazev;
}

TEST(ExportStem, KeepsSixtyCharactersNotCountingDroppedOnes)
{
    std::string eighty(80, 'a');
    EXPECT_EQ(export_stem(eighty), std::string(60, 'a'));
    std::string mixed;
    // 140 characters, of which the 70 colons are dropped. The limit counts kept characters, not
    // bytes: 60 times "č" is 120 bytes of UTF-8.
    for (int i = 0; i < 70; ++i)
        mixed += "č:";
    std::string sixty;
    for (int i = 0; i < 60; ++i)
        sixty += "č";
    EXPECT_EQ(export_stem(mixed), sixty);
    // 63 characters: the cut at 60 leaves 59 letters and one blank, which the trim removes.
    // Trimming first would leave that blank at the end.
    EXPECT_EQ(export_stem(std::string(59, 'a') + "   b"), std::string(59, 'a')) << "cut at 60, then trimmed";
}

TEST(ExportStem, DeviceNames)
{
    // Letter case, trailing blanks and whatever follows a dot do not hide a device name, and a
    // superscript digit counts as a digit.
    for (std::string name : {"NUL", "con", "Aux", "prn", "COM1", "lpt9", "COM0", "nul.tar", "CON  ", "COM\u00B9"})
        EXPECT_TRUE(is_device_name(name)) << name;
    // The port names need exactly one digit after them, so "COM" and "COM10" are ordinary names.
    for (std::string name : {"NULL", "COM", "COM10", "LPTx", "xcon", "CONSOLE", "zv-vrstva"})
        EXPECT_FALSE(is_device_name(name)) << name;
}

class SaveExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp puts the chosen name in place of the X characters.
        char tmpl[] = "/tmp/zv-export-XXXXXX";
        m_root = ::mkdtemp(tmpl);
        // Left uncreated on purpose: save_export has to make both levels, here with names outside
        // ASCII.
        m_folder = m_root / "Stažené" / "nové";
    }
    void TearDown() override { fs::remove_all(m_root); }
    fs::path m_root;
    fs::path m_folder;
};

TEST_F(SaveExport, CreatesTheFolderAndNumbersRepeatedNames)
{
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        auto r = save_export(m_folder, "Mapa: Abyss 1.json", "{\"n\":" + std::to_string(i) + "}", false);
        ASSERT_TRUE(r.file) << r.error_text;
        names.push_back(r.file->filename().string());
        EXPECT_EQ(read_whole_file(*r.file).value_or(""), "{\"n\":" + std::to_string(i) + "}");
    }
    // The first file has no number and the second gets (2), so the number tells which copy it is.
    EXPECT_EQ(names, (std::vector<std::string>{"Mapa Abyss 1.json", "Mapa Abyss 1 (2).json", "Mapa Abyss 1 (3).json"}));
}

TEST_F(SaveExport, SizeLimitIsFiveMebibytesOfUtf8)
{
    std::string exact(k_export_limit_bytes, 'x');
    // The limit is inclusive: 5 * 1024 * 1024 = 5242880 bytes pass and one more is refused, before
    // the target folder is made.
    auto ok = save_export(m_folder, "velky", exact, false);
    ASSERT_TRUE(ok.file);
    EXPECT_EQ(fs::file_size(*ok.file), 5242880u);
    auto over = save_export(m_root / "jinam", "velky", exact + "x", false);
    EXPECT_FALSE(over.file);
    EXPECT_EQ(over.error_text, "kod:interni|export > 5 MB");
    EXPECT_FALSE(fs::exists(m_root / "jinam")) << "nothing made for a refused export";
}

TEST_F(SaveExport, ExistingLinksAreSkippedNeverWrittenThrough)
{
    fs::create_directories(m_folder);
    std::ofstream(m_root / "cizi.txt") << "keep";
    fs::create_symlink(m_root / "cizi.txt", m_folder / "report.json");
    // fs::exists follows links and answers false for this one. A free-name check built on it would
    // pick "report (2).json", and the write would create "nikde" outside the folder.
    fs::create_symlink(m_root / "nikde", m_folder / "report (2).json");
    auto r = save_export(m_folder, "report", "{}", false);
    ASSERT_TRUE(r.file) << r.error_text;
    EXPECT_EQ(r.file->filename(), "report (3).json");
    EXPECT_EQ(read_whole_file(m_root / "cizi.txt").value_or(""), "keep");
    EXPECT_FALSE(fs::exists(m_root / "nikde")) << "a dangling link is not a free name";
}

TEST_F(SaveExport, AfterTheLastNumberItIsAnErrorAndNothingIsReplaced)
{
    fs::create_directories(m_folder);
    // Number 1 gives the plain "plno.json", so the loop fills the unnumbered name as well as the
    // numbered ones.
    for (int n = 1; n <= k_export_last_number; ++n)
        std::ofstream(m_folder / export_file_name("plno", n)) << "old";
    auto r = save_export(m_folder, "plno", "new", false);
    EXPECT_FALSE(r.file);
    EXPECT_TRUE(r.error_text.starts_with("kod:interni|")) << r.error_text;
    EXPECT_EQ(read_whole_file(m_folder / "plno (999).json").value_or(""), "old");
    EXPECT_EQ(read_whole_file(m_folder / "plno.json").value_or(""), "old");
}

TEST_F(SaveExport, DeviceNamesFallBackToTheDefaultWhereTheyNameDevices)
{
    // The last argument tells whether device names are reserved on the target system. With true
    // "NUL" falls back to the default stem; with false it is a file name like another.
    auto windows = save_export(m_folder, "NUL", "{}", true);
    ASSERT_TRUE(windows.file);
    EXPECT_EQ(windows.file->filename(), "zv-vrstva.json");
    auto linux_like = save_export(m_folder, "NUL", "{}", false);
    ASSERT_TRUE(linux_like.file);
    EXPECT_EQ(linux_like.file->filename(), "NUL.json");
}

} // namespace
} // namespace zv
