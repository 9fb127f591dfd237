/*
 * Checks that the bounded reader takes only regular files up to a size limit and returns promptly
 * for everything else tried here. The first test puts one path of each kind through
 * read_file_bounded and read_whole_file and expects both to agree. The second fixes the limit to
 * the byte.
 */
#include "spolecne/cteni_souboru.hpp"

#include "podpora/docasna_slozka.hpp"

#include <gtest/gtest.h>

#include <future>
#include <sys/stat.h>

namespace zv {
namespace {

namespace fs = std::filesystem;

TEST(ReadFileBounded, OnlyARegularFileWithinTheLimitReadsAndNothingWaitsForAWriter)
{
    test::TempFolder folder;
    folder.write("small.json", "[1,2]");
    fs::create_directory(folder / "folder.json");
    ASSERT_EQ(::mkfifo((folder / "fifo.json").c_str(), 0600), 0);
    fs::create_symlink(folder / "small.json", folder / "link.json");
    {
        // Sparse: 60 MB on paper, nothing on the disk.
        std::ofstream(folder / "large.json");
        fs::resize_file(folder / "large.json", 60'000'000);
    }
    struct Case {
        fs::path path;
        bool reads;
    };
    // A link to a regular file is followed and reads. /dev/null opens without trouble but is not a
    // regular file, so it is refused.
    const Case cases[] = {
        {folder / "small.json", true},  {folder / "link.json", true},   {folder / "folder.json", false},
        {folder / "fifo.json", false},  {"/dev/null", false},           {folder / "large.json", false},
        {folder / "missing.json", false},
    };
    for (const Case& c : cases) {
        // A FIFO opened for reading would wait for a writer for ever.
        auto read = std::async(std::launch::async, [&] { return read_file_bounded(c.path); });
        ASSERT_EQ(read.wait_for(std::chrono::seconds(10)), std::future_status::ready) << c.path;
        auto bytes = read.get();
        EXPECT_EQ(bytes.ok(), c.reads) << c.path;
        if (bytes.ok()) {
            EXPECT_EQ(bytes.value(), "[1,2]");
        }
        EXPECT_EQ(read_whole_file(c.path).has_value(), c.reads) << c.path;
    }
}

TEST(ReadFileBounded, TheLimitIsInclusive)
{
    test::TempFolder folder;
    folder.write("ten.json", "0123456789");
    EXPECT_TRUE(read_file_bounded(folder / "ten.json", 10).ok());
    // Ten bytes pass a limit of 10 and fail a limit of 9, and the message names the limit, not the
    // file's size.
    auto over = read_file_bounded(folder / "ten.json", 9);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().message, "file larger than 9 bytes");
}

} // namespace
} // namespace zv
