#include "spolecne/atomicky_zapis.hpp"

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace zv {

Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes)
{
    auto temporary = target;
    temporary += ".tmp";
    std::FILE* f = std::fopen(temporary.string().c_str(), "wb");
    if (!f)
        return Error::from_errno(errno);
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    int err = errno;
    if (std::fclose(f) != 0 && written) {
        written = false;
        err = errno;
    }
    if (!written)
        return Error::from_errno(err);
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
    if (ec)
        return Error::from_os(ec.value(), ec.message());
    return {};
}

} // namespace zv
