/*
 * Exercises the fight history kept as one JSON array: pruning, saving, loading, deleting, clearing
 * and use from several threads. Tests seed the file with put() or a save, call the function under
 * test, then judge the result through load_history() for the records and content() for the exact
 * bytes. Both views are needed because loading prunes and reorders in memory without writing back.
 * A record is known by its time, so equal times are moved apart, and lists run from newest to
 * oldest.
 */
#include "boj/historie/historie_soubor.hpp"

#include "spolecne/json_strom.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

namespace zv {
namespace {

namespace fs = std::filesystem;

// The defaults give a record that pruning keeps: 10 s is long enough even without a kill.
Zaznam record(std::uint64_t cas_ms, double trvani_s = 10, bool zabit = false, std::string druh = "boss")
{
    Zaznam z;
    z.cas_ms = cas_ms;
    z.boss = druh == "pvp" ? "PvP" : "Boss";
    z.trvani_s = trvani_s;
    z.zabit = zabit;
    z.druh = std::move(druh);
    return z;
}

std::vector<std::uint64_t> times(const std::vector<Zaznam>& list)
{
    std::vector<std::uint64_t> out;
    for (const auto& z : list)
        out.push_back(z.cas_ms);
    return out;
}

// Each test gets a random folder of its own. SetUp() does not create it, so a test that starts
// without put() meets a missing folder as well as a missing file.
class HistoryFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("zv-historie-" + std::to_string(std::random_device{}()));
        m_path = m_dir / "data" / "historie-boje.json";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void put(const std::string& text)
    {
        fs::create_directories(m_path.parent_path());
        // Writes the text as it is, past the code under test. The temporary stream closes at the
        // end of the statement, so the file is complete when put() returns.
        std::ofstream(m_path, std::ios::binary) << text;
    }
    std::string content()
    {
        std::ifstream in(m_path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path m_dir;
    fs::path m_path;
};

// Record 3 goes because it lasted 3 s without a kill; record 4 is as short but ended in a kill,
// and record 9 stays with 5 s. The times 1000, 1000 and 1001 spread to 1000, 1001 and 1002, since
// the twin's next free place has to be found past the taken 1001.
TEST(HistoryPrune, OrderRetentionAndTwins)
{
    std::vector<Zaznam> list{record(1000), record(3, 3.0), record(1000), record(1001), record(4, 3.0, true), record(9, 5.0)};
    prune_history(list);
    EXPECT_EQ(times(list), (std::vector<std::uint64_t>{1002, 1001, 1000, 9, 4}));
}

TEST_F(HistoryFile, SaveIntoAMissingFolderCreatesIt)
{
    ASSERT_TRUE(save_history_record(m_path, record(5)).ok());
    EXPECT_EQ(times(load_history(m_path)), (std::vector<std::uint64_t>{5}));
    EXPECT_TRUE(content().starts_with(R"([{"cas_ms":5,"boss":"Boss")"));
}

// The record being saved keeps time 5 and the stored one moves to 6. The name tells which is
// which, as the times alone would look the same either way.
TEST_F(HistoryFile, NewRecordKeepsItsTimeAndTheStoredTwinMovesUp)
{
    ASSERT_TRUE(save_history_record(m_path, record(5)).ok());
    auto newer = record(5);
    newer.boss = "Nový";
    ASSERT_TRUE(save_history_record(m_path, newer).ok());
    auto list = load_history(m_path);
    ASSERT_EQ(times(list), (std::vector<std::uint64_t>{6, 5}));
    EXPECT_EQ(list[1].boss, "Nový");
}

// The save succeeds and writes the file, but the 4 s record is pruned out of it, leaving an empty
// array.
TEST_F(HistoryFile, ShortUnkilledRecordIsNeverStored)
{
    ASSERT_TRUE(save_history_record(m_path, record(5, 4.0, false, "pvp")).ok());
    EXPECT_EQ(content(), "[]");
}

TEST_F(HistoryFile, CapacityPerKind)
{
    std::vector<Zaznam> list;
    // Fills both kinds to 200: PvP at 1000 to 1199, boss fights at 5000 to 5199.
    for (std::uint64_t i = 0; i < 200; ++i) {
        list.push_back(record(1000 + i, 10, false, "pvp"));
        list.push_back(record(5000 + i));
    }
    put(serialize_history(list));

    ASSERT_TRUE(save_history_record(m_path, record(10, 10, false, "pvp")).ok()); // older than every stored PvP record
    // The new record is the oldest of its kind, so it is the one dropped and 1000 remains the last
    // entry.
    EXPECT_EQ(load_history(m_path).size(), 400u);
    EXPECT_EQ(times(load_history(m_path)).back(), 1000u);

    // Now the new record is the newest, so 1000 has to make room. The boss fights, though full
    // too, lose nothing.
    ASSERT_TRUE(save_history_record(m_path, record(9000, 10, false, "pvp")).ok());
    auto after = load_history(m_path);
    EXPECT_EQ(after.size(), 400u);
    EXPECT_EQ(after.front().cas_ms, 9000u);
    EXPECT_EQ(times(after).back(), 1001u) << "the oldest PvP record goes, the others stay";
}

// Only the sixth case, one whole record, yields an entry. The same record gives none behind a byte
// order mark or before a stray x, and in the last case a valid first record is lost because the
// second lacks "celkem".
TEST_F(HistoryFile, LoadRejectsTheWholeFileOnAnyFault)
{
    struct Case { const char* text; std::size_t count; };
    const Case cases[] = {
        {"[] \n\t", 0},
        {"\xEF\xBB\xBF[]", 0},
        {"\xEF\xBB\xBF" R"([{"cas_ms":1,"boss":"B","sablona":0,"trvani_s":9,"zabit":false,"celkem":1,"max_hp":0,"hraci":[]}])", 0},
        {"", 0},
        {"{}", 0},
        {R"([{"cas_ms":1,"boss":"B","sablona":0,"trvani_s":9,"zabit":false,"celkem":1,"max_hp":0,"hraci":[]}])", 1},
        {R"([{"cas_ms":1,"boss":"B","sablona":0,"trvani_s":9,"zabit":false,"celkem":1,"max_hp":0,"hraci":[]}]x)", 0},
        {R"([{"cas_ms":1,"boss":"B","sablona":0,"trvani_s":9,"zabit":false,"celkem":1,"max_hp":0,"hraci":[]},)"
         R"({"cas_ms":2,"boss":"B","sablona":0,"trvani_s":9,"zabit":false,"max_hp":0,"hraci":[]}])", 0},
    };
    for (const auto& c : cases) {
        put(c.text);
        EXPECT_EQ(load_history(m_path).size(), c.count) << c.text;
    }
}

// The list shows the second 7 as 8, yet the file keeps both sevens until something saves it.
TEST_F(HistoryFile, ListingDoesNotRewriteTheFile)
{
    std::vector<Zaznam> list{record(3), record(7), record(7)};
    auto text = serialize_history(list);
    put(text);
    EXPECT_EQ(times(load_history(m_path)), (std::vector<std::uint64_t>{8, 7, 3}));
    EXPECT_EQ(content(), text);
}

// A time that is not there counts as success: the full list comes back and the file keeps its
// bytes. A hit returns the remaining records, the same as a later load gives.
TEST_F(HistoryFile, DeleteByTime)
{
    put(serialize_history({record(9), record(7), record(3)}));
    auto before = content();
    auto none = delete_history_record(m_path, 4);
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(times(none.value()), (std::vector<std::uint64_t>{9, 7, 3}));
    EXPECT_EQ(content(), before);

    auto one = delete_history_record(m_path, 7);
    ASSERT_TRUE(one.ok());
    EXPECT_EQ(times(one.value()), (std::vector<std::uint64_t>{9, 3}));
    EXPECT_EQ(times(load_history(m_path)), (std::vector<std::uint64_t>{9, 3}));
}

// New text goes to the .tmp path first, so a folder blocking that path fails the delete and leaves
// the old file whole.
TEST_F(HistoryFile, DeleteReportsAFailedWrite)
{
    put(serialize_history({record(9)}));
    fs::create_directory(m_path.string() + ".tmp"); // the temporary file cannot be created
    auto r = delete_history_record(m_path, 9);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(times(load_history(m_path)), (std::vector<std::uint64_t>{9}));
}

// Clearing a missing history succeeds without creating a file.
TEST_F(HistoryFile, ClearWritesOnlyAnExistingFile)
{
    ASSERT_TRUE(clear_history(m_path).ok());
    EXPECT_FALSE(fs::exists(m_path));
    put(serialize_history({record(9)}));
    ASSERT_TRUE(clear_history(m_path).ok());
    EXPECT_EQ(content(), "[]");
}

// A save that cannot read the old file starts a new history with just its own record, but first
// moves the old bytes to a neighbour with the "poskozeny-" suffix.
TEST_F(HistoryFile, SaveKeepsAnUnreadableFileAside)
{
    put("[{broken");
    ASSERT_TRUE(save_history_record(m_path, record(5)).ok());
    EXPECT_EQ(times(load_history(m_path)), (std::vector<std::uint64_t>{5}));
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(m_path.parent_path()))
        if (e.path().filename().string().starts_with("historie-boje.json.poskozeny-"))
            aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream in(aside[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[{broken");
}

TEST_F(HistoryFile, AFolderOrAnOversizedFileInItsPlaceListsEmptyAndIsSetAsideAtTheNextSave)
{
    // Counts the files and folders set aside so far. The second save has to add one, not replace
    // the first.
    auto aside_count = [&] {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(m_path.parent_path()))
            n += e.path().filename().string().starts_with("historie-boje.json.poskozeny-") ? 1 : 0;
        return n;
    };
    // A folder in the file's place.
    fs::create_directories(m_path / "inside");
    // Loading leaves the folder where it is; it is the next save that moves it away, with its
    // content.
    EXPECT_TRUE(load_history(m_path).empty());
    ASSERT_TRUE(save_history_record(m_path, record(5)).ok());
    EXPECT_EQ(times(load_history(m_path)), (std::vector<std::uint64_t>{5}));
    EXPECT_EQ(aside_count(), 1u);

    // 60 MB of a valid array: far more than the caps let a history grow to, so
    // it is not parsed into memory many times its size.
    fs::remove(m_path);
    {
        // The block closes the stream, so all 60'000'002 bytes are written before the load. Spaces
        // are legal in JSON, so size is the only reason to refuse the file.
        std::ofstream out(m_path, std::ios::binary);
        out << '[';
        out << std::string(60'000'000, ' ');
        out << ']';
    }
    EXPECT_TRUE(load_history(m_path).empty());
    ASSERT_TRUE(save_history_record(m_path, record(6)).ok());
    EXPECT_EQ(times(load_history(m_path)), (std::vector<std::uint64_t>{6}));
    EXPECT_EQ(aside_count(), 2u);
}

// Order matters within the batch: the second 7 has to push up the first one, just as it does the
// stored one. The 2 s record must vanish in both ways of saving. Comparing bytes covers every
// written member, not only the times.
TEST_F(HistoryFile, RecordsSavedTogetherEndAsIfSavedOneByOne)
{
    const std::deque<Zaznam> batch{record(7), record(20, 2), record(7, 10, true), record(9, 10, false, "pvp")};
    put(serialize_history({record(7), record(3)}));
    for (const Zaznam& z : batch)
        ASSERT_TRUE(save_history_record(m_path, z).ok());
    const std::string one_by_one = content();

    put(serialize_history({record(7), record(3)}));
    ASSERT_TRUE(save_history_records(m_path, batch).ok());
    EXPECT_EQ(content(), one_by_one);
}

// The caller learns of the failure, and the earlier record 9 survives it.
TEST_F(HistoryFile, FailedSaveIsReported)
{
    put(serialize_history({record(9)}));
    fs::create_directory(m_path.string() + ".tmp");
    EXPECT_FALSE(save_history_record(m_path, record(12)).ok());
    EXPECT_EQ(times(load_history(m_path)), (std::vector<std::uint64_t>{9}));
}

} // namespace
} // namespace zv

namespace zv {
namespace {

// One thread saves the times 1000 to 1039, one deletes the even ones in three rounds and one keeps
// reading the raw file. All times differ, so no record is shifted and each can be found again by
// its time.
TEST_F(HistoryFile, ConcurrentSavesDeletesAndReadsNeverLoseOrTearTheFile)
{
    constexpr std::uint64_t count = 40;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread saver([&] {
        for (std::uint64_t i = 0; i < count; ++i)
            (void)save_history_record(m_path, record(1000 + i));
    });
    std::thread deleter([&] {
        for (int round = 0; round < 3; ++round)
            for (std::uint64_t i = 0; i < count; i += 2)
                (void)delete_history_record(m_path, 1000 + i);
    });
    // Readers take no lock; every file they see must be a whole one.
    std::thread reader([&] {
        while (!done.load()) {
            std::ifstream in(m_path, std::ios::binary);
            std::string text(std::istreambuf_iterator<char>(in), {});
            // Empty text is skipped because the file does not exist until the first save.
            if (!text.empty() && !parse_json_tree(text).ok())
                ++torn;
        }
    });
    saver.join();
    deleter.join();
    // Set only after both writers have ended, so the reader watches during all of their work.
    done = true;
    reader.join();
    // Removes the even records whose save came after the last delete, which makes the final
    // content independent of thread timing.
    for (std::uint64_t i = 0; i < count; i += 2)
        ASSERT_TRUE(delete_history_record(m_path, 1000 + i).ok());

    EXPECT_EQ(torn.load(), 0);
    std::vector<std::uint64_t> odd;
    // Tests before it decrements, so the unsigned counter runs from 39 down to 0 and gives the
    // newest-first order: 1039, 1037, down to 1001.
    for (std::uint64_t i = count; i-- > 0;)
        if (i % 2 == 1)
            odd.push_back(1000 + i);
    EXPECT_EQ(times(load_history(m_path)), odd) << "every save that was not deleted is in the file, once";
}

} // namespace
} // namespace zv
