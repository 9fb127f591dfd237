/*
 * Writes a whole file through to the disk and moves one file over another, reporting failures as
 * the system's last error. The handle wrapper closes the file on an early return, while the
 * successful path closes it explicitly to learn how the close went.
 */
#include "platforma/soubory.hpp"

#include "platforma/windows/text_windows.hpp"

#include <algorithm>

namespace zv {

namespace {

class FileHandle {
public:
    explicit FileHandle(HANDLE h) : m_handle(h) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    HANDLE get() const { return m_handle; }
    // Closes now so that a failing close is reported rather than lost.
    bool release_and_close() { return CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE)) != 0; }

private:
    HANDLE m_handle;
};

} // namespace

Result<void> write_file_synced(const std::filesystem::path& path, std::string_view bytes)
{
    // CREATE_ALWAYS empties an existing file at once, so a failure further down leaves a cut file
    // under this name.
    FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE)
        return windows::last_os_error();
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // WriteFile counts in 32 bits, so larger data goes out in pieces of at most 1 GiB; 2.5 GiB
        // takes at least three calls.
        DWORD want = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file.get(), p, want, &written, nullptr))
            return windows::last_os_error();
        p += written;
        left -= written;
    }
    if (!FlushFileBuffers(file.get()))
        return windows::last_os_error();
    if (!file.release_and_close())
        return windows::last_os_error();
    return {};
}

Result<void> replace_file(const std::filesystem::path& from, const std::filesystem::path& to)
{
    // MOVEFILE_COPY_ALLOWED is not given, so a move between volumes fails.
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return windows::last_os_error();
    return {};
}

} // namespace zv
