/*
 * Reads a disk file at given offsets while other programs may still write, rename or delete it.
 * open hands the system handle to a SharedReadFile, and length and read_at then work through it.
 * Each read carries its own offset, so no call depends on where the last one stopped.
 */
#include "platforma/shared_file.hpp"

#include "platforma/windows/text_windows.hpp"

#include <algorithm>
#include <windows.h>

namespace zv::platforma {

namespace {

HANDLE as_handle(std::intptr_t h)
{
    return reinterpret_cast<HANDLE>(h);
}

// The system's text as it is, even when it has none.
Error last_error()
{
    DWORD code = GetLastError();
    return Error::from_os(static_cast<int>(code), windows::system_error_text(code));
}

} // namespace

Result<SharedReadFile> SharedReadFile::open(const std::filesystem::path& path)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return last_error();
    // Wrapped before the type check, so the handle already has an owner on that early return.
    SharedReadFile file(reinterpret_cast<std::intptr_t>(h));
    // Pipes and devices open too; only a file on a disk is read.
    if (GetFileType(h) != FILE_TYPE_DISK)
        return not_a_regular_file();
    return file;
}

void SharedReadFile::close_native(std::intptr_t handle) { CloseHandle(as_handle(handle)); }

// The size at this moment; a writer may change it before the next read.
Result<std::uint64_t> SharedReadFile::length() const
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(as_handle(m_handle), &size))
        return last_error();
    return static_cast<std::uint64_t>(size.QuadPart);
}

// Returns fewer bytes than asked only at the end of the file; an error part-way drops the count.
Result<std::size_t> SharedReadFile::read_at(std::uint64_t offset, std::span<std::byte> out) const
{
    std::size_t done = 0;
    while (done < out.size()) {
        std::uint64_t at = offset + done;
        OVERLAPPED position{};
        // The offset is split into halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
        position.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD want = static_cast<DWORD>(std::min<std::size_t>(out.size() - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(as_handle(m_handle), out.data() + done, want, &got, &position)) {
            // With an explicit position, a read starting at or past the end fails with this code,
            // which here just ends the loop.
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            return last_error();
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

} // namespace zv::platforma
