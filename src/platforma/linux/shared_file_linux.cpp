/*
 * Opens a regular file for reading and reads it at explicit offsets, so no file position is shared
 * between calls. open wraps the descriptor in a SharedReadFile, and length and read_at then use it
 * through m_handle.
 */
#include "platforma/shared_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::platforma {

Result<SharedReadFile> SharedReadFile::open(const std::filesystem::path& path)
{
    // Without O_NONBLOCK a FIFO put in the file's place would block the open
    // until some writer came; only a regular file is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Error::from_errno(errno);
    SharedReadFile file(fd);
    struct stat info{};
    if (::fstat(fd, &info) != 0)
        return Error::from_errno(errno);
    // Tested on the open descriptor, not the path, so the file checked is the file read even if
    // the name changes meanwhile.
    if (!S_ISREG(info.st_mode))
        return not_a_regular_file();
    return file;
}

void SharedReadFile::close_native(std::intptr_t handle) { ::close(static_cast<int>(handle)); }

Result<std::uint64_t> SharedReadFile::length() const
{
    struct stat info{};
    if (::fstat(static_cast<int>(m_handle), &info) != 0)
        return Error::from_errno(errno);
    return static_cast<std::uint64_t>(info.st_size);
}

// pread may return less than asked, so the loop goes on until out is full or the file ends. With a
// 100-byte file, offset 90 and a 16-byte buffer the result is 10.
Result<std::size_t> SharedReadFile::read_at(std::uint64_t offset, std::span<std::byte> out) const
{
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::pread(static_cast<int>(m_handle), out.data() + done, out.size() - done,
            static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Error::from_errno(errno);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

} // namespace zv::platforma
