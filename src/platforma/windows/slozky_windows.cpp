#include "platforma/slozky.hpp"

#include "platforma/windows/known_folder_windows.hpp"
#include "platforma/windows/text_windows.hpp"

namespace zv::platforma {

Result<std::filesystem::path> local_data_folder() { return windows::known_folder(FOLDERID_LocalAppData); }

Result<std::filesystem::path> roaming_data_folder() { return windows::known_folder(FOLDERID_RoamingAppData); }

Result<std::filesystem::path> private_temp_folder()
{
    // The user's own temporary folder (under the profile) is closed to other
    // users already; the program's folder inside it inherits that.
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    if (n == 0 || n > MAX_PATH)
        return windows::last_os_error();
    std::filesystem::path dir = std::filesystem::path(std::wstring(buffer, n)) / L"zv-app";
    if (!CreateDirectoryW(dir.c_str(), nullptr)) {
        DWORD code = GetLastError();
        if (code != ERROR_ALREADY_EXISTS)
            return windows::os_error(code);
        DWORD attributes = GetFileAttributesW(dir.c_str());
        // A link planted under the name would lead our files elsewhere.
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)
            || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return Error::from_literal(ErrorKind::Io, windows::to_utf8(dir.native()) + " is not a plain folder");
    }
    return dir;
}

std::optional<std::filesystem::path> runtime_folder()
{
    // Windows sessions have no such folder; the temporary one serves instead.
    return std::nullopt;
}

Result<void> create_private_folder(const std::filesystem::path& dir)
{
    // Folders under the user's profile inherit an access list that admits
    // only the user, the system and administrators.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        return Error::from_os(ec.value(), ec.message());
    return {};
}

std::string current_working_folder()
{
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? std::string() : windows::to_utf8(p.native());
}

} // namespace zv::platforma
