/*
 * Ties a folder's life to a scope: the constructor makes it under a name built from the process id
 * and the running test, which keeps parallel test processes apart, and the destructor deletes it
 * with its contents.
 */
#pragma once
// A fresh folder under the system's temporary folder for one test, removed afterwards.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zv::test {

class TempFolder {
public:
    TempFolder()
    {
        // This is null outside a running test, so a TempFolder must be created within one.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::temp_directory_path()
            / ("zv-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        // Clears what an earlier run with the same name left behind. A second TempFolder in the
        // same test has the same path and would empty the first.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    // A copy would delete the folder while the original still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / std::string(name); }

    void write(std::string_view name, std::string_view text) const
    {
        std::ofstream out(*this / name, std::ios::binary);
        out << text;
    }
    // A file that cannot be opened reads as an empty string; use exists to tell the two apart.
    std::string read(std::string_view name) const
    {
        std::ifstream in(*this / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool exists(std::string_view name) const { return std::filesystem::exists(*this / name); }

private:
    std::filesystem::path m_path;
};

} // namespace zv::test
