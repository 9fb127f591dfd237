/*
 * Writes a file through to the disk and renames one path over another. Together they allow an
 * update in two steps: write_file_synced fills a temporary, then replace_file puts it in place, so
 * whoever opens the target finds the old content or the new.
 */
#include "platforma/soubory.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace zv {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    // Closes now so that a failing close is reported rather than lost.
    int release_and_close()
    {
        int fd = m_fd;
        // Cleared before the close, so the destructor cannot close the same number again after it
        // may have been reused.
        m_fd = -1;
        return ::close(fd);
    }

private:
    int m_fd;
};

} // namespace

Result<void> write_file_synced(const std::filesystem::path& path, std::string_view bytes)
{
    // A link in the temporary's place is not followed: the folder may be shared.
    int raw = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (raw < 0)
        return Error::from_errno(errno);
    FileDescriptor fd(raw);

    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd.get(), p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Error::from_errno(errno);
        }
        // write may take only a part: of 10 bytes, a return of 4 leaves p at the fifth byte and
        // left at 6.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0)
        return Error::from_errno(errno);
    if (fd.release_and_close() != 0)
        return Error::from_errno(errno);
    return {};
}

// rename works only within one filesystem, so the temporary belongs beside its target.
Result<void> replace_file(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return Error::from_errno(errno);
    return {};
}

} // namespace zv
