/*
 * Checks that opening a folder runs the xdg-open found on PATH with that folder as its first
 * argument, using a script of that name which writes the argument to a file.
 */
#include "platforma/stazene.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <unistd.h>

namespace zv {
namespace {

namespace fs = std::filesystem;

TEST(FileManager, OpeningAFolderHandsItToTheDesktopOpener)
{
    auto dir = fs::temp_directory_path() / ("zv-opener-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "bin");
    auto tool = dir / "bin" / "xdg-open";
    // Written aside and moved in: the test waits for the name, and a file
    // the shell has only created would read empty.
    std::ofstream(tool) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << (dir / "opened.tmp").string() << "' && mv '"
                        << (dir / "opened.tmp").string() << "' '" << (dir / "opened").string() << "'\n";
    fs::permissions(tool, fs::perms::owner_all);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", ((dir / "bin").string() + ":" + old_path).c_str(), 1);

    auto opened = platforma::open_in_file_manager(dir / "nahravky");
    ::setenv("PATH", old_path.c_str(), 1);
    ASSERT_TRUE(opened.ok()) << opened.error().display();
    // The opener may still be running when the call returns, so this polls for up to about three
    // seconds (300 waits of 10 ms).
    for (int i = 0; i < 300 && !fs::exists(dir / "opened"); ++i)
        ::usleep(10'000);
    std::ifstream in(dir / "opened");
    // The script's printf adds no newline, so the file must equal the path exactly. If the file
    // never appeared, the stream reads as empty and the comparison fails.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), (dir / "nahravky").string());
    fs::remove_all(dir);
}

} // namespace
} // namespace zv
