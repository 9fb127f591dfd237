/*
 * Finds the downloads folder and hands files, folders and web addresses to the Windows shell.
 * Opening reports the shell's refusal to the caller; revealing a file does not.
 */
#include "platforma/stazene.hpp"

#include "platforma/spusteni_programu.hpp"
#include "platforma/windows/known_folder_windows.hpp"
#include "platforma/windows/text_windows.hpp"

#include <shellapi.h>

namespace zv::platforma {

Result<std::filesystem::path> downloads_folder() { return windows::known_folder(FOLDERID_Downloads); }

// Best effort: the result is dropped, so the caller never learns of a failed start. The switch and
// the path travel as one argument, with the comma between them.
void reveal_in_file_manager(const std::filesystem::path& file)
{
    (void)start_detached("explorer.exe", {"/select," + windows::to_utf8(file.native())});
}

Result<void> open_in_browser(std::string_view url)
{
    std::wstring wide = windows::to_wide(url);
    auto rc = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (rc <= 32)
        return Error::from_os(static_cast<int>(rc), "ShellExecuteW");
    return {};
}

Result<void> open_in_file_manager(const std::filesystem::path& folder)
{
    // ShellExecuteW answers a value above 32 on success and an error code otherwise.
    auto rc = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (rc <= 32)
        return Error::from_os(static_cast<int>(rc), "ShellExecuteW");
    return {};
}

bool device_file_names() { return true; }

} // namespace zv::platforma
