#include "platforma/novy_soubor.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zv::platforma {

Result<NewFile> write_new_file(const std::filesystem::path& path, std::string_view bytes, NewFileAccess access)
{
    mode_t mode = access == NewFileAccess::Private ? 0600 : 0666;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        if (errno == EEXIST)
            return NewFile::NameTaken;
        return Error::from_errno(errno);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Error e = Error::from_errno(n < 0 ? errno : EIO);
            ::close(fd);
            ::unlink(path.c_str());
            return e;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        Error e = Error::from_errno(errno);
        ::unlink(path.c_str());
        return e;
    }
    return NewFile::Written;
}

} // namespace zv::platforma
