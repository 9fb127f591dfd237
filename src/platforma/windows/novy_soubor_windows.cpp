/*
 * Creates files that must not exist yet, either as an open C stream or written whole in one call,
 * and prepares the folder for private files. Both ways of creating share create_new_handle, so the
 * existence check and the creation are one system step. A taken name is reported apart from other
 * failures, which lets a caller try another name.
 */
#include "platforma/novy_soubor.hpp"

#include "platforma/windows/text_windows.hpp"

#include <fcntl.h>
#include <io.h>

namespace zv::platforma {

namespace {

// CREATE_NEW fails on any existing name; FILE_FLAG_OPEN_REPARSE_POINT keeps a
// planted link from being followed.
HANDLE create_new_handle(const std::filesystem::path& path, DWORD& error)
{
    // Share mode 0 keeps others from opening the file until this handle is closed.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    error = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    return h;
}

bool is_name_taken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

} // namespace

// Ownership moves from the handle to the descriptor and then to the stream, so a failure closes
// just the current owner; after success, fclose on the stream closes all three.
std::FILE* create_new_file(const std::filesystem::path& path, NewFileError& failure)
{
    DWORD error = 0;
    HANDLE h = create_new_handle(path, error);
    if (h == INVALID_HANDLE_VALUE) {
        failure.name_taken = is_name_taken(error);
        failure.error = windows::os_error(error);
        return nullptr;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        failure.error = Error::from_errno(errno);
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, "wb");
    if (!f) {
        // The error is stored before _close, which may change errno.
        failure.error = Error::from_errno(errno);
        _close(fd);
    }
    return f;
}

Result<NewFile> write_new_file(const std::filesystem::path& path, std::string_view bytes, NewFileAccess)
{
    // New files in the user's own folders already carry the user's rights.
    DWORD error = 0;
    HANDLE h = create_new_handle(path, error);
    if (h == INVALID_HANDLE_VALUE) {
        if (is_name_taken(error))
            return NewFile::NameTaken;
        return windows::os_error(error);
    }
    std::size_t done = 0;
    DWORD failed = 0;
    while (done < bytes.size()) {
        // WriteFile takes a 32-bit length, so 3 GiB go out in at least three calls; a short write
        // simply continues from done.
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr)) {
            failed = GetLastError();
            break;
        }
        done += written;
    }
    // Closed before the delete below, which would fail while this unshared handle is open.
    CloseHandle(h);
    if (failed != 0) {
        // A partly written file is removed, so the name is free for another attempt.
        DeleteFileW(path.c_str());
        return windows::os_error(failed);
    }
    return NewFile::Written;
}

Result<void> prepare_private_folder(const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec)
        return Error::from_os(ec.value(), ec.message());
    // create_directories also accepts an existing link to a folder. These attributes describe the
    // link itself, so the test below can refuse it.
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return windows::last_os_error();
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return Error::from_literal(ErrorKind::InvalidInput, "not a folder: " + path.string());
    return {};
}

} // namespace zv::platforma
