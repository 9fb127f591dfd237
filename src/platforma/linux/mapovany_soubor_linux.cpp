/*
 * Gives read access to parts of a regular file through mmap. open_mapped_file opens the file and
 * records its size once; map then turns an offset and a length into a stretch, cut at that
 * recorded size. Each stretch owns its mapping and unmaps it when the last shared_ptr goes. It
 * does not depend on the file object, because a mapping stays valid after its descriptor is
 * closed.
 */
#include "platforma/mapovany_soubor.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::platforma {
namespace {

// Keeps the page-aligned mapping for munmap and, apart from it, the span the caller asked for,
// which starts skip bytes later.
class LinuxStretch final : public MappedStretch {
public:
    LinuxStretch(void* mapping, std::size_t mapped, std::size_t skip, std::size_t length)
        : m_mapping(mapping), m_mapped(mapped), m_bytes(static_cast<const std::uint8_t*>(mapping) + skip, length)
    {
    }
    ~LinuxStretch() override { ::munmap(m_mapping, m_mapped); }
    LinuxStretch(const LinuxStretch&) = delete;
    LinuxStretch& operator=(const LinuxStretch&) = delete;

    std::span<const std::uint8_t> bytes() const override { return m_bytes; }

private:
    void* m_mapping;
    std::size_t m_mapped;
    std::span<const std::uint8_t> m_bytes;
};

// Owns the descriptor; copying is deleted so that it is closed once.
class LinuxMappedFile final : public MappedFile {
public:
    LinuxMappedFile(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}
    ~LinuxMappedFile() override { ::close(m_fd); }
    LinuxMappedFile(const LinuxMappedFile&) = delete;
    LinuxMappedFile& operator=(const LinuxMappedFile&) = delete;

    std::uint64_t size() const override { return m_size; }

    Result<std::shared_ptr<const MappedStretch>> map(std::uint64_t offset, std::size_t length) const override
    {
        // mmap refuses a zero length, and the subtraction below needs an offset smaller than the
        // size.
        if (offset >= m_size || length == 0)
            return Error::from_literal(ErrorKind::Io, "nothing to map at this offset");
        // Written as a subtraction because offset + length could overflow.
        if (length > m_size - offset)
            length = static_cast<std::size_t>(m_size - offset);
        static const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
        // mmap accepts page-aligned offsets only. With 4096-byte pages, offset 10000 gives start
        // 8192 and skip 1808, and the mapping grows by those 1808 bytes.
        const std::uint64_t start = offset / page * page;
        const std::size_t skip = static_cast<std::size_t>(offset - start);
        // Populated here, on the mapping thread, so that the reader of the
        // bytes takes no page faults.
        void* mapping = ::mmap(nullptr, skip + length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, m_fd,
                               static_cast<off_t>(start));
        if (mapping == MAP_FAILED)
            return Error::from_os(errno, "mmap");
        return std::shared_ptr<const MappedStretch>(std::make_shared<LinuxStretch>(mapping, skip + length, skip, length));
    }

private:
    int m_fd;
    std::uint64_t m_size;
};

} // namespace

Result<std::unique_ptr<MappedFile>> open_mapped_file(const std::filesystem::path& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Error::from_errno(errno);
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        int code = errno;
        ::close(fd);
        return Error::from_os(code, "not a regular file");
    }
    return std::unique_ptr<MappedFile>(new LinuxMappedFile(fd, static_cast<std::uint64_t>(info.st_size)));
}

} // namespace zv::platforma
