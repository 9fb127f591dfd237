#include "spolecne/cteni_souboru.hpp"

#include "platforma/shared_file.hpp"

#include <span>

namespace zv {

Result<std::string> read_file_bounded(const std::filesystem::path& path, std::uint64_t limit)
{
    auto file = platforma::SharedReadFile::open(path);
    if (!file)
        return file.error();
    auto length = file.value().length();
    if (!length)
        return length.error();
    if (length.value() > limit)
        return Error::from_literal(ErrorKind::InvalidInput,
                                   "file larger than " + std::to_string(limit) + " bytes");
    std::string bytes(static_cast<std::size_t>(length.value()), '\0');
    auto got = file.value().read_at(0, std::as_writable_bytes(std::span(bytes.data(), bytes.size())));
    if (!got)
        return got.error();
    // Never more than the length looked at: a file that grows meanwhile still
    // reads within the limit, one that shrank gives what was there.
    bytes.resize(got.value());
    return bytes;
}

std::optional<std::string> read_whole_file(const std::filesystem::path& path, std::uint64_t limit)
{
    auto bytes = read_file_bounded(path, limit);
    if (!bytes)
        return std::nullopt;
    return std::move(bytes).value();
}

} // namespace zv
