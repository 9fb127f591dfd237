/*
 * Asks the shell for a known folder and copies the answer into a path.
 */
#include "platforma/windows/known_folder_windows.hpp"

namespace zv::windows {

Result<std::filesystem::path> known_folder(REFKNOWNFOLDERID id)
{
    wchar_t* raw = nullptr;
    HRESULT rc = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw);
    std::filesystem::path folder;
    if (SUCCEEDED(rc) && raw != nullptr)
        folder = std::filesystem::path(raw);
    // Runs on failure too, and only after the copy above; CoTaskMemFree accepts null.
    CoTaskMemFree(raw);
    if (FAILED(rc))
        return Error::from_os(static_cast<int>(rc), "SHGetKnownFolderPath");
    return folder;
}

} // namespace zv::windows
