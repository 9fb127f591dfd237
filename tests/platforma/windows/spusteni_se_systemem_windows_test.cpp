/*
 * Checks, against the current user's real registry, that an autostart value is seen as enabled and
 * is no longer seen after it has been disabled. The fixture saves a value that was already there
 * before the test writes its own, and afterwards restores it or deletes the test's.
 */
#include "platforma/spusteni_se_systemem.hpp"

#include "platforma/windows/text_windows.hpp"

#include <gtest/gtest.h>

namespace zv::platforma {
namespace {

constexpr wchar_t run_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Writes or removes our value under the user's Run key as an older shell did,
// and puts back what was there before.
class RunKeyValue : public ::testing::Test {
protected:
    void SetUp() override
    {
        // KEY_SET_VALUE covers deleting values as well as writing them. The key is created if it
        // is missing.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, run_key, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                                  &m_key, nullptr),
                  ERROR_SUCCESS);
        DWORD size = 0;
        if (RegQueryValueExW(m_key, m_name.c_str(), nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
            // The size is in bytes and counts a stored terminating null: ten characters and the
            // null are 22 bytes, so 11 units.
            m_saved.assign(size / sizeof(wchar_t), L'\0');
            RegQueryValueExW(m_key, m_name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(m_saved.data()), &size);
            m_had_value = true;
        }
    }
    void TearDown() override
    {
        // The test may already have removed the value, so the result of the deletion is not
        // checked.
        if (m_had_value)
            write(m_saved);
        else
            RegDeleteValueW(m_key, m_name.c_str());
        RegCloseKey(m_key);
    }
    void write(const std::wstring& data)
    {
        // The size of a REG_SZ value is in bytes with its null: three characters take (3 + 1) * 2
        // = 8.
        ASSERT_EQ(RegSetValueExW(m_key, m_name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                 static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }

    HKEY m_key = nullptr;
    // Taken from the constant in the tested header, so that fixture and code work on the same
    // value.
    const std::wstring m_name = windows::to_wide(shell_autostart_entry_name);
    std::wstring m_saved;
    bool m_had_value = false;
};

TEST_F(RunKeyValue, AnEnabledEntryIsSeenAndDisabledOnce)
{
    write(L"\"C:\\Program Files\\ZV App\\zv-app.exe\" --skryte");
    auto enabled = shell_autostart_entry_enabled();
    ASSERT_TRUE(enabled.ok()) << enabled.error().display();
    EXPECT_TRUE(enabled.value());

    ASSERT_TRUE(disable_shell_autostart_entry().ok());
    enabled = shell_autostart_entry_enabled();
    ASSERT_TRUE(enabled.ok());
    EXPECT_FALSE(enabled.value());
    // Disabling what is gone is no error.
    EXPECT_TRUE(disable_shell_autostart_entry().ok());
}

} // namespace
} // namespace zv::platforma
