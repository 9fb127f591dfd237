/*
 * Converts between paths and text where a path is plain bytes, so the bytes pass unchanged and
 * unicode_file_name alone checks for UTF-8.
 */
#include "platforma/path_text.hpp"

#include "spolecne/utf8.hpp"

#include <system_error>

namespace zv::platforma {

std::filesystem::path path_from_utf8(std::string_view text)
{
    return std::filesystem::path(std::string(text));
}

std::optional<std::string> unicode_file_name(const std::filesystem::path& path)
{
    std::string name = path.filename().native();
    if (!is_valid_utf8(name))
        return std::nullopt;
    return name;
}

std::string path_to_text(const std::filesystem::path& path)
{
    return path.native();
}

std::string path_identity(const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::canonical(path, ec);
    // A path that cannot be resolved, such as a missing file, is only tidied as text: links stay
    // unresolved and a relative path stays relative.
    if (ec)
        return path.lexically_normal().native();
    return canonical.native();
}

} // namespace zv::platforma
