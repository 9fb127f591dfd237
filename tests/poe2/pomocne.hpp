/*
 * Puts files and environment variables in place for a test and undoes that afterwards. TempFolder
 * and ScopedEnv act in their constructors and clean up in their destructors, so an object's
 * lifetime decides when the change ends, and neither can be copied. write_file lays down a whole
 * file; append_file adds to its end, as a running program does with its log.
 */
#pragma once
// Small fixtures of the log-follower tests: a temporary folder, environment
// overrides, file writes.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace zv::test {

class TempFolder {
public:
    TempFolder()
    {
        std::random_device seed;
        auto base = std::filesystem::temp_directory_path();
        // create_directory returns false when the name is taken, so the loop draws another number
        // until the folder is newly made.
        do {
            m_path = base / ("zv-poe2-" + std::to_string(seed()));
        } while (!std::filesystem::create_directory(m_path));
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder()
    {
        // With an error_code a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& rest) const { return m_path / rest; }

private:
    std::filesystem::path m_path;
};

// Sets (or with nullopt, removes) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value)
        : m_name(std::move(name))
    {
        // Copied before set() runs, since the pointer from getenv may not survive the change. A
        // variable that was unset leaves m_old empty, and the destructor removes it again.
        if (const char* old = std::getenv(m_name.c_str()))
            m_old = old;
        set(value);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() { set(m_old); }

private:
    void set(const std::optional<std::string>& value)
    {
#ifdef _WIN32
        // An empty value removes the variable.
        ::_putenv_s(m_name.c_str(), value ? value->c_str() : "");
#else
        if (value)
            ::setenv(m_name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
#endif
    }

    std::string m_name;
    std::optional<std::string> m_old;
};

inline void write_file(const std::filesystem::path& path, std::string_view bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Unlike write_file, this does not create parent folders.
inline void append_file(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace zv::test
