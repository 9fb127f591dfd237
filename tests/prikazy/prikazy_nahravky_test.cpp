#include "prikazy/prikazy_nahravky.hpp"

#include "podpora/fake_app.hpp"
#include "stav/boj.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace zv {
namespace {

namespace fs = std::filesystem;

// Puts a fake `xdg-open` first on PATH that writes its argument to a file.
class OpenRecordings : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("zv-otevri-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_dir / "bin");
        auto tool = m_dir / "bin" / "xdg-open";
        std::ofstream(tool) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << (m_dir / "opened").string() << "'\n";
        fs::permissions(tool, fs::perms::owner_all);
        m_old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", ((m_dir / "bin").string() + ":" + m_old_path).c_str(), 1);
    }
    void TearDown() override
    {
        ::setenv("PATH", m_old_path.c_str(), 1);
        fs::remove_all(m_dir);
    }

    std::string opened()
    {
        for (int i = 0; i < 200 && !fs::exists(m_dir / "opened"); ++i)
            ::usleep(10'000);
        std::ifstream in(m_dir / "opened");
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path m_dir;
    std::string m_old_path;
};

TEST_F(OpenRecordings, CreatesTheFolderAndHandsItToTheOpener)
{
    auto folder = m_dir / "data" / "nahravky-boje";
    Boj boj(BojSetup{folder, m_dir / "data" / "historie-boje.json", std::nullopt, std::nullopt});
    test::FakeApp app;
    auto answer = prikazy::boj_otevri_nahravky(app, boj);
    EXPECT_TRUE(answer.ok) << answer.text;
    EXPECT_EQ(answer.text, "null");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(opened(), folder.string());
}

TEST_F(OpenRecordings, AFolderThatCannotBeMadeIsAnInternalError)
{
    std::ofstream(m_dir / "soubor").put('x');
    Boj boj(BojSetup{m_dir / "soubor" / "nahravky-boje", m_dir / "historie-boje.json", std::nullopt, std::nullopt});
    test::FakeApp app;
    auto answer = prikazy::boj_otevri_nahravky(app, boj);
    EXPECT_FALSE(answer.ok);
    EXPECT_TRUE(answer.text.starts_with("kod:interni|")) << answer.text;
}

} // namespace
} // namespace zv
