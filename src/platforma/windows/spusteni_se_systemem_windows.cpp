/*
 * Looks up and removes the program's entry under the current user's Run key in the registry, and
 * tells callers that autostart here works by scheduled task, with no autostart folder. Both
 * registry calls open the key with just the right they need, and a wrapper closes it on each way
 * out.
 */
#include "platforma/spusteni_se_systemem.hpp"

#include "platforma/windows/text_windows.hpp"

namespace zv::platforma {

namespace {

constexpr wchar_t run_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class RegistryKey {
public:
    RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    HKEY* out() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

} // namespace

AutostartMechanism autostart_mechanism() { return AutostartMechanism::ScheduledTask; }

std::optional<std::filesystem::path> autostart_folder() { return std::nullopt; }

Result<bool> shell_autostart_entry_enabled()
{
    RegistryKey key;
    LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, run_key, 0, KEY_QUERY_VALUE, key.out());
    // A missing Run key means that no entry can exist, so this is an answer and not an error.
    if (status == ERROR_FILE_NOT_FOUND)
        return false;
    if (status != ERROR_SUCCESS)
        return windows::os_error(static_cast<DWORD>(status));
    const std::wstring name = windows::to_wide(shell_autostart_entry_name);
    // No buffers are passed: only the value's presence counts, not its type or content.
    status = RegQueryValueExW(key.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_SUCCESS)
        return true;
    if (status == ERROR_FILE_NOT_FOUND)
        return false;
    return windows::os_error(static_cast<DWORD>(status));
}

Result<void> disable_shell_autostart_entry()
{
    RegistryKey key;
    LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, run_key, 0, KEY_SET_VALUE, key.out());
    if (status == ERROR_FILE_NOT_FOUND)
        return {};
    if (status != ERROR_SUCCESS)
        return windows::os_error(static_cast<DWORD>(status));
    const std::wstring name = windows::to_wide(shell_autostart_entry_name);
    status = RegDeleteValueW(key.get(), name.c_str());
    // An entry that is already gone counts as success, so the call can be repeated.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        return windows::os_error(static_cast<DWORD>(status));
    return {};
}

} // namespace zv::platforma
