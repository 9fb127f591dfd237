// File names that are not valid UTF-16: the recordings listing and the name
// check skip them instead of throwing in a conversion.

#include "boj/zpracovani/recordings_folder.hpp"
#include "platforma/path_text.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace zv {
namespace {

namespace fs = std::filesystem;

// 0xD800 is the first half of a surrogate pair, but a dot follows it, so the name has no UTF-8
// form.
const fs::path odd(std::wstring(L"boj-5") + wchar_t(0xD800) + L".pcap");

TEST(WideFileNames, AnUnpairedSurrogateIsNoName)
{
    EXPECT_FALSE(platforma::unicode_file_name(odd).has_value());
    EXPECT_FALSE(platforma::unicode_file_name(fs::path(L"C:\\x") / odd).has_value());
    EXPECT_EQ(platforma::unicode_file_name(fs::path(L"boj-6.pcap")), "boj-6.pcap");
    // The folder part is dropped and the accented letter comes out as its two UTF-8 bytes.
    EXPECT_EQ(platforma::unicode_file_name(fs::path(L"C:\\x\\boj-\u00e9.pcap")), "boj-\xc3\xa9.pcap");
}

TEST(WideFileNames, TheRecordingsListingSkipsSuchAName)
{
    const fs::path dir = fs::temp_directory_path() / ("zv-nazvy-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // listing.
    std::ofstream(dir / L"boj-6.pcap").put('x');
    std::ofstream made(dir / odd);
    if (!made)
        GTEST_SKIP() << "this file system takes no such name";
    // Closed before the folder is removed, as Windows can refuse to delete a file that is open.
    made.close();
    std::vector<RecordingEntry> list;
    EXPECT_NO_THROW(list = list_recordings(dir));
    ASSERT_EQ(list.size(), 1u);
    // The entry's time is the number in "boj-6.pcap".
    EXPECT_EQ(list[0].time, 6u);
    std::error_code ec;
    // The error_code form keeps a failed cleanup from throwing.
    fs::remove_all(dir, ec);
}

} // namespace
} // namespace zv
