/*
 * Puts a verified update on disk under a fresh name, then reads it back and runs the signature
 * check on what was read. The two public functions share that step and differ in what follows: one
 * renames the file over the program, the other hands its path to the caller. Errors come back as
 * results, and a file that fails its check is removed before the function returns.
 */
#include "shell/aktualizace/instalace.hpp"

#include "platforma/nahodne.hpp"
#include "platforma/soubory.hpp"
#include "spolecne/cteni_souboru.hpp"

#include <system_error>

namespace zv::aktualizace {

namespace {

Result<void> write_and_check(const std::filesystem::path& path, const VerifiedUpdate& update,
                             std::optional<std::filesystem::perms> perms)
{
    // Removal errors are dropped so that the caller sees the first failure, not the cleanup's.
    auto fail = [&](Error e) -> Result<void> {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return e;
    };
    if (auto written = write_file_synced(path, update.bytes()); !written)
        return fail(written.error());
    // Set before any rename, since the renamed file brings its own permissions along.
    if (perms) {
        std::error_code ec;
        std::filesystem::permissions(path, *perms, std::filesystem::perm_options::replace, ec);
        if (ec)
            return fail(Error::from_os(ec.value(), "the update's permissions could not be set: " + ec.message()));
    }
    // Programs are far larger than the data files the default limit is made for.
    auto back = read_file_bounded(path, update.bytes().size());
    if (!back)
        return fail(Error::from_literal(ErrorKind::Io, "the written update could not be read back: "
                                                           + back.error().message));
    // Uses the key and signature carried by the update itself, so the file must pass the same
    // check as the bytes in memory.
    if (auto again = verify_update(update.key(), update.signature(), std::move(back).value()); !again)
        return fail(Error::from_literal(ErrorKind::Io, "the written update does not pass its check: "
                                                           + again.error().message));
    return {};
}

Result<std::string> fresh_suffix()
{
    auto hex = platforma::random_hex(6);
    if (!hex)
        return hex.error();
    return hex;
}

} // namespace

Result<void> replace_program_file(const std::filesystem::path& target, const VerifiedUpdate& update)
{
    if (target.empty() || !target.is_absolute())
        return Error::from_literal(ErrorKind::NotFound, "the program's own file is not known");
    auto suffix = fresh_suffix();
    if (!suffix)
        return suffix.error();
    // Same folder as the target, so the rename stays within one directory. A target "app" with
    // suffix "ab12" gives ".app.nova-ab12".
    std::filesystem::path beside = target.parent_path() / ("." + target.filename().string() + ".nova-" + suffix.value());

    std::error_code ec;
    auto status = std::filesystem::status(target, ec);
    // An existing target passes on its mode; a missing or unreadable one gets 0755.
    std::optional<std::filesystem::perms> perms;
    if (!ec && std::filesystem::exists(status))
        perms = status.permissions();
    else
        perms = std::filesystem::perms::owner_all | std::filesystem::perms::group_read
            | std::filesystem::perms::group_exec | std::filesystem::perms::others_read
            | std::filesystem::perms::others_exec;

    if (auto checked = write_and_check(beside, update, perms); !checked)
        return checked.error();
    // Until this succeeds the target is untouched, so only the new file needs removing.
    if (auto moved = replace_file(beside, target); !moved) {
        std::filesystem::remove(beside, ec);
        return moved.error();
    }
    return {};
}

Result<std::filesystem::path> write_checked_file(const std::filesystem::path& folder, std::string_view name,
                                                 const VerifiedUpdate& update)
{
    auto suffix = fresh_suffix();
    if (!suffix)
        return suffix.error();
    // The suffix goes in front so that the name keeps its ending, as in "ab12-setup.exe".
    std::filesystem::path path = folder / (suffix.value() + "-" + std::string(name));
    if (auto checked = write_and_check(path, update, std::nullopt); !checked)
        return checked.error();
    return path;
}

} // namespace zv::aktualizace
