/*
 * Checks which file names count as recordings, in what order a folder lists them, and which of
 * them pruning deletes by age and by total size. The fixture gives a test its own empty folder,
 * fills it with files that have a length but no written content, and compares the names left
 * afterwards. The current time and the reserved bytes are passed to pruning as plain numbers, so
 * the limits can be hit exactly without waiting.
 */
#include "boj/zpracovani/recordings_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

namespace zv {
namespace {

namespace fs = std::filesystem;

class RecordingsFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("zv-nahravky-test-" + std::to_string(std::random_device{}()) + "-"
                                             + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path make(const std::string& name, std::uint64_t size)
    {
        // The file is created empty and then stretched to its size, so a test can ask for a
        // gigabyte without writing it.
        auto p = m_dir / name;
        std::ofstream(p, std::ios::binary).close();
        fs::resize_file(p, size);
        return p;
    }

    // Keeps the order that list_recordings returned and does not sort, so comparisons with this
    // list also check the ordering.
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (const auto& e : list_recordings(m_dir))
            out.push_back(e.path.filename().string());
        return out;
    }

    fs::path m_dir;
};

TEST(RecordingName, Forms)
{
    struct Case { const char* name; std::optional<std::uint64_t> time; };
    // A single plus sign and leading zeros are accepted, a minus sign is not. The number must fit
    // 64 unsigned bits: 18446744073709551615 is the largest value, and one more gives no time
    // instead of wrapping to 0.
    const Case cases[] = {
        {"boj-1700000000000.pcap", 1'700'000'000'000},
        {"boj-+5.pcap", 5},
        {"boj-007.pcap", 7},
        {"boj-18446744073709551615.pcap", UINT64_MAX},
        {"boj-18446744073709551616.pcap", std::nullopt},
        {"boj-99999999999999999999.pcap", std::nullopt},
        {"boj-abc.pcap", std::nullopt},
        {"boj--5.pcap", std::nullopt},
        {"boj-+.pcap", std::nullopt},
        {"boj-.pcap", std::nullopt},
        {"boj-5.pcapng", std::nullopt},
        {"Boj-5.pcap", std::nullopt},
        {"boj-5", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_recording_name(c.name), c.time) << c.name;
}

TEST_F(RecordingsFolder, MissingFolderListsEmptyAndPrunesNothing)
{
    EXPECT_TRUE(list_recordings(m_dir / "none").empty());
    prune_recordings(m_dir / "none", UINT64_MAX, UINT64_MAX);
}

TEST_F(RecordingsFolder, ListsOnlyRecordingsInOrder)
{
    make("boj-07.pcap", 10);
    make("boj-7.pcap", 10);
    make("boj-3.pcap", 99);
    make("boj-5.pcap", 2);
    make("boj-5.pcapng", 1);
    make("notes.txt", 1);
    // A folder with a fitting name is listed too. Its time of 1 puts it first, so index 1 below is
    // boj-3.pcap and index 3 is boj-07.pcap, which shares time 7 with boj-7.pcap.
    fs::create_directory(m_dir / "boj-1.pcap");
    EXPECT_EQ(names(), (std::vector<std::string>{"boj-1.pcap", "boj-3.pcap", "boj-5.pcap", "boj-07.pcap", "boj-7.pcap"}));
    auto list = list_recordings(m_dir);
    EXPECT_EQ(list[1].size, 99u);
    EXPECT_EQ(list[3].time, 7u);
}

TEST_F(RecordingsFolder, ALinkIsNoRecordingAndSizesComeFromTheEntriesThemselves)
{
    auto target = make("velky.bin", 5'000'000);
    make("boj-1.pcap", 10);
    fs::create_symlink(target, m_dir / "boj-2.pcap");
    fs::create_symlink(m_dir / "missing", m_dir / "boj-3.pcap");
    auto list = list_recordings(m_dir);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].time, 1u);
    EXPECT_EQ(list[0].size, 10u);
    // Pruning never reaches through a link to the file it names.
    prune_recordings(m_dir, 1 + 700'000'000'000, 0);
    EXPECT_TRUE(fs::exists(target));
}

TEST_F(RecordingsFolder, AgeLimitIsSevenDaysInclusive)
{
    const std::uint64_t t = 1'000'000;
    make("boj-" + std::to_string(t) + ".pcap", 1);
    make("boj-" + std::to_string(t + 1) + ".pcap", 1);
    make("boj-99999999999.pcap", 1); // in the future: age 0
    // With this time the file named t is one millisecond over the limit and goes, while t + 1 is
    // exactly at the limit and stays. For the future file, a plain unsigned subtraction would wrap
    // to a huge age.
    prune_recordings(m_dir, t + 1 + recordings_max_age_ms, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"boj-1000001.pcap", "boj-99999999999.pcap"}));
}

TEST_F(RecordingsFolder, SizeLimitKeepsRoomForTheReserve)
{
    const std::uint64_t mib = 1 << 20;
    // 1.8 GiB in nine files of 0.2 GiB (sparse files, nothing is written).
    for (int i = 1; i <= 9; ++i)
        make("boj-" + std::to_string(i) + ".pcap", recordings_max_total_bytes / 10);
    prune_recordings(m_dir, 10, 0);
    EXPECT_EQ(list_recordings(m_dir).size(), 9u);

    // The reserve lowers the limit to 2048 - 500 = 1548 MiB. At 204.8 MiB a file, eight take
    // 1638.4 and seven 1433.6, so two must go.
    prune_recordings(m_dir, 10, 500 * mib);
    std::uint64_t total = 0;
    for (const auto& e : list_recordings(m_dir))
        total += e.size;
    EXPECT_LE(total, 2048 * mib - 500 * mib);
    EXPECT_EQ(names().front(), "boj-3.pcap") << "the two oldest go first";
}

TEST_F(RecordingsFolder, ExactlyTwoGibIsKeptOneByteMoreIsNot)
{
    make("boj-1.pcap", recordings_max_total_bytes / 2);
    make("boj-2.pcap", recordings_max_total_bytes / 2);
    prune_recordings(m_dir, 10, 0);
    EXPECT_EQ(names().size(), 2u);
    // The halves fill the limit exactly, so a reserve of one byte is enough to push out the
    // oldest.
    prune_recordings(m_dir, 10, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"boj-2.pcap"}));
}

TEST_F(RecordingsFolder, UndeletableEntryDoesNotStopTheSizeWalk)
{
    // A folder named like the oldest recording cannot be deleted; the next file goes instead.
    fs::create_directory(m_dir / "boj-1.pcap");
    // The file inside keeps the folder from being empty, so a non-recursive delete fails on it.
    std::ofstream(m_dir / "boj-1.pcap" / "keep").close();
    // Halves: some file systems under wine refuse a single file of 2 GiB.
    make("boj-2.pcap", recordings_max_total_bytes / 2);
    make("boj-3.pcap", recordings_max_total_bytes / 2);
    make("boj-4.pcap", 1);
    // The two halves and the single byte are one byte over the limit. Deleting boj-2.pcap cures
    // that, so boj-3.pcap must survive.
    prune_recordings(m_dir, 10, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"boj-1.pcap", "boj-3.pcap", "boj-4.pcap"}));
    EXPECT_TRUE(fs::exists(m_dir / "boj-1.pcap" / "keep"));
}

} // namespace
} // namespace zv
