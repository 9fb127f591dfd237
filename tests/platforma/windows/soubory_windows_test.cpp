// Files, the environment and adapters through their Windows calls.

#include "platforma/prostredi.hpp"
#include "platforma/sitove_adaptery.hpp"
#include "platforma/soubory.hpp"
#include "platforma/vlakno.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

namespace zv {
namespace {

// Binary mode keeps line endings and control bytes as they are on disk. A file that cannot be
// opened reads as an empty string.
std::string read_all(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A folder with a random suffix, so that runs do not meet, removed with all its contents. Files in
// it must be closed before the object goes, because Windows can refuse to delete open ones.
class TempFolder {
public:
    TempFolder()
    {
        m_path = std::filesystem::temp_directory_path() / ("zv-win-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

TEST(Files, WriteThenReplaceAnExistingFileUnderAUnicodeName)
{
    TempFolder folder;
    const auto target = folder.path() / L"historie-bojů.json";
    const auto fresh = folder.path() / L"historie-bojů.json.tmp";
    ASSERT_TRUE(write_file_synced(target, "old").ok());
    // The length is given because the text holds a null byte: 3 + 1 + 5 = 9. Built from the
    // literal alone, the string would stop after "new".
    ASSERT_TRUE(write_file_synced(fresh, std::string("new\0bytes", 9)).ok());
    // Unlike a plain rename, replacing works while the target exists.
    auto replaced = replace_file(fresh, target);
    ASSERT_TRUE(replaced.ok()) << replaced.error().display();
    EXPECT_EQ(read_all(target), std::string("new\0bytes", 9));
    // The source is moved, not copied, so its old name must be gone.
    EXPECT_FALSE(std::filesystem::exists(fresh));
    // Writing again truncates.
    ASSERT_TRUE(write_file_synced(target, "x").ok());
    EXPECT_EQ(read_all(target), "x");
}

TEST(Files, FailuresCarryTheSystemsCode)
{
    TempFolder folder;
    auto missing_folder = write_file_synced(folder.path() / "no" / "file", "x");
    ASSERT_FALSE(missing_folder.ok());
    // Here the parent folder is missing, which Windows reports with a different code than a
    // missing file in an existing folder, as in the next case.
    EXPECT_EQ(missing_folder.error().os_code, ERROR_PATH_NOT_FOUND);
    auto missing_source = replace_file(folder.path() / "none", folder.path() / "target");
    ASSERT_FALSE(missing_source.ok());
    EXPECT_EQ(missing_source.error().os_code, ERROR_FILE_NOT_FOUND);
    // ERROR_FILE_NOT_FOUND is 2, and the displayed text must carry that number.
    EXPECT_NE(missing_source.error().display().find("(os error 2)"), std::string::npos);
}

TEST(Environment, ValuesComeBackAsUtf8AndUnsetIsNone)
{
    SetEnvironmentVariableW(L"ZV_TEST_VALUE", L"Příliš žluťoučký ✓ 𝄞");
    EXPECT_EQ(environment_variable("ZV_TEST_VALUE"), "Příliš žluťoučký ✓ 𝄞");
    // Far longer than a MAX_PATH buffer, so the read has to size its buffer to the value. The
    // letter takes two bytes in UTF-8, so 5000 units become 10000 bytes.
    std::wstring long_value(5000, L'ž');
    SetEnvironmentVariableW(L"ZV_TEST_VALUE", long_value.c_str());
    auto long_read = environment_variable("ZV_TEST_VALUE");
    ASSERT_TRUE(long_read);
    EXPECT_EQ(long_read->size(), 10000u);
    // An empty value must stay apart from an unset one, although the system call returns a length
    // of 0 for both when given a buffer.
    SetEnvironmentVariableW(L"ZV_TEST_VALUE", L"");
    EXPECT_EQ(environment_variable("ZV_TEST_VALUE"), "");
    // Not text: counts as unset, so callers fall back to their defaults.
    SetEnvironmentVariableW(L"ZV_TEST_VALUE", L"C:\\\xD800");
    EXPECT_EQ(environment_variable("ZV_TEST_VALUE"), std::nullopt);
    SetEnvironmentVariableW(L"ZV_TEST_VALUE", nullptr);
    EXPECT_EQ(environment_variable("ZV_TEST_VALUE"), std::nullopt);
}

TEST(Adapters, TheListHoldsTheLoopbackAdapter)
{
    auto adapters = list_network_adapters();
    ASSERT_TRUE(adapters.ok()) << adapters.error().display();
    // The machine may give its loopback more addresses than the usual one.
    const Ipv4Address usual{127, 0, 0, 1};
    bool loopback = false;
    for (const auto& a : adapters.value()) {
        // Both must hold for one and the same adapter: the loopback flag and the usual address, at
        // whatever place in its list.
        if (a.software_loopback && std::ranges::find(a.ipv4_addresses, usual) != a.ipv4_addresses.end()) {
            loopback = true;
            EXPECT_TRUE(a.up) << a.name;
        }
    }
    EXPECT_TRUE(loopback);
}

TEST(DetachedThread, RunsTheBodyAndDestroysItAfterwards)
{
    // The body holds one reference to this value. Once the test has dropped its own, the weak
    // pointer expires only when the thread has destroyed the body, which is how the test sees that
    // happen.
    auto owned = std::make_shared<std::atomic<int>>(0);
    std::weak_ptr<std::atomic<int>> watch = owned;
    // The thread's own handle, so the test can wait until it has ended: a
    // thread still freeing its body while the process exits can hang the exit.
    auto thread = std::make_shared<std::atomic<HANDLE>>(nullptr);
    ASSERT_TRUE(start_detached_thread([owned, thread]() mutable {
        HANDLE self = nullptr;
        // GetCurrentThread gives a pseudo-handle that means whichever thread uses it, so it is
        // duplicated into a real one the test's thread can wait on. SYNCHRONIZE is the only right
        // a wait needs.
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, SYNCHRONIZE, FALSE, 0);
        thread->store(self);
        owned->store(1);
    }).ok());
    // Without this the test's own reference would keep the weak pointer alive until the deadline.
    owned.reset();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!watch.expired() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(watch.expired());
    // The body stores the handle before it ends and is destroyed after that, so an expired weak
    // pointer means the handle is there.
    HANDLE self = thread->load();
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(WaitForSingleObject(self, 10000), WAIT_OBJECT_0);
    // The duplicate belongs to this test; closing it has no effect on the thread.
    CloseHandle(self);
}

} // namespace
} // namespace zv
