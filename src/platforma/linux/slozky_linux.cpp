/*
 * Finds per-user folders from environment variables, with fallbacks under HOME, and creates
 * folders with access for their owner alone. The lookups go through absolute_env, so empty and
 * relative values count as unset, and they do not check that the folder exists.
 * private_temp_folder and create_private_folder do change the disk.
 */
#include "platforma/slozky.hpp"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::platforma {

namespace {

std::optional<std::filesystem::path> absolute_env(const char* name)
{
    const char* v = std::getenv(name);
    if (!v || !*v)
        return std::nullopt;
    std::filesystem::path p(v);
    if (!p.is_absolute())
        return std::nullopt;
    return p;
}

} // namespace

Result<std::filesystem::path> local_data_folder()
{
    if (auto xdg = absolute_env("XDG_DATA_HOME"))
        return *xdg;
    if (auto home = absolute_env("HOME"))
        return *home / ".local" / "share";
    return Error::from_literal(ErrorKind::NotFound, "neither XDG_DATA_HOME nor HOME names a folder");
}

Result<std::filesystem::path> roaming_data_folder()
{
    if (auto xdg = absolute_env("XDG_CONFIG_HOME"))
        return *xdg;
    if (auto home = absolute_env("HOME"))
        return *home / ".config";
    return Error::from_literal(ErrorKind::NotFound, "neither XDG_CONFIG_HOME nor HOME names a folder");
}

Result<std::filesystem::path> private_temp_folder()
{
    std::filesystem::path base = absolute_env("TMPDIR").value_or("/tmp");
    // For user id 1000 and no TMPDIR this gives /tmp/zv-app-1000, so users sharing /tmp do not
    // collide.
    auto dir = base / ("zv-app-" + std::to_string(::getuid()));
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return Error::from_errno(errno);
    struct stat st{};
    // lstat does not follow a link, so a link under this name fails the directory test below
    // instead of leading elsewhere.
    if (::lstat(dir.c_str(), &st) != 0)
        return Error::from_errno(errno);
    // Someone else may have made the name first in a shared /tmp.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return Error::from_literal(ErrorKind::Io, dir.string() + " belongs to another user");
    // mkdir leaves an existing folder's mode alone: 0755 & 077 is 055, so such a folder is
    // narrowed to 0700 here.
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
        return Error::from_errno(errno);
    return dir;
}

std::optional<std::filesystem::path> runtime_folder()
{
    return absolute_env("XDG_RUNTIME_DIR");
}

// Climbs to the nearest existing ancestor, then creates each missing level with 0700 on the way
// back; existing folders keep their mode.
Result<void> create_private_folder(const std::filesystem::path& dir)
{
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec))
        return {};
    if (dir.has_parent_path() && dir.parent_path() != dir) {
        auto parent = create_private_folder(dir.parent_path());
        if (!parent)
            return parent;
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return Error::from_errno(errno);
    return {};
}

std::string current_working_folder()
{
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? std::string() : p.string();
}

} // namespace zv::platforma
