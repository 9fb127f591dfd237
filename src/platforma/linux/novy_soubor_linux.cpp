/*
 * Creates files that must not exist yet, and folders for private use. Both file functions open
 * with O_EXCL, so the kernel checks the name and creates the file in one step. create_new_file
 * hands an open stream to the caller, while write_new_file writes all the bytes itself and removes
 * the file if that fails.
 */
#include "platforma/novy_soubor.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::platforma {

std::FILE* create_new_file(const std::filesystem::path& path, NewFileError& failure)
{
    // O_EXCL with O_CREAT fails on any existing name, a dangling link included.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Read errno before any other call can change it; name_taken lets the caller tell a used
        // name from a real failure.
        failure.name_taken = errno == EEXIST;
        failure.error = Error::from_errno(errno);
        return nullptr;
    }
    // On success the stream owns the descriptor, and fclose closes both.
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        failure.error = Error::from_errno(errno);
        ::close(fd);
        return nullptr;
    }
    return f;
}

Result<void> prepare_private_folder(const std::filesystem::path& path)
{
    // A failure to create the parents is not reported here, because the mkdir below then fails and
    // gives the reason.
    if (path.has_parent_path() && path.parent_path() != path) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    if (::mkdir(path.c_str(), 0700) == 0)
        return {};
    if (errno != EEXIST)
        return Error::from_errno(errno);
    struct stat st {};
    // lstat does not follow links, so a link to a folder is refused as not a folder.
    if (::lstat(path.c_str(), &st) != 0)
        return Error::from_errno(errno);
    if (!S_ISDIR(st.st_mode))
        return Error::from_literal(ErrorKind::InvalidInput, "not a folder: " + path.string());
    if (st.st_uid != ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return Error::from_literal(ErrorKind::InvalidInput, "folder open to other users: " + path.string());
    return {};
}

Result<NewFile> write_new_file(const std::filesystem::path& path, std::string_view bytes, NewFileAccess access)
{
    // The umask still takes bits away: 0666 under umask 022 becomes 0644.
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
        // A write that returns 0 makes no progress and sets no errno, so it is reported as EIO
        // instead of looping forever.
        if (n <= 0) {
            Error e = Error::from_errno(n < 0 ? errno : EIO);
            ::close(fd);
            ::unlink(path.c_str());
            return e;
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only on close, so the file counts as written after
    // this succeeds.
    if (::close(fd) != 0) {
        Error e = Error::from_errno(errno);
        ::unlink(path.c_str());
        return e;
    }
    return NewFile::Written;
}


} // namespace zv::platforma
