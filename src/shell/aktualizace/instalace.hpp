#pragma once
// Putting a checked update in place. Every way in takes a VerifiedUpdate, and
// whatever is written is read back and checked once more before it is used,
// so neither a faulty disk nor a swapped file gets installed.

#include "shell/aktualizace/minisign.hpp"
#include "spolecne/vysledek.hpp"

#include <filesystem>

namespace zv::aktualizace {

struct InstallTarget {
    std::filesystem::path program; // the running program's file
    std::filesystem::path temporary_folder; // where a Windows setup program is written
};

struct InstallOutcome {
    // Windows: the setup program runs and replaces us; the program must end now.
    bool program_must_exit = false;
};

// Writes the update beside `target` under a fresh name, with the target's
// permissions, checks the written file against the signature, then renames
// it over the target in one step. A failure leaves the target as it was and
// removes the new file.
Result<void> replace_program_file(const std::filesystem::path& target, const VerifiedUpdate& update);

// Writes the setup program into `folder` the same way and returns its path.
Result<std::filesystem::path> write_checked_file(const std::filesystem::path& folder, std::string_view name,
                                                 const VerifiedUpdate& update);

// This system's install: Linux replaces the program file; Windows starts the
// setup program in its passive mode (progress only, no questions).
Result<InstallOutcome> install_update(const VerifiedUpdate& update, const InstallTarget& target);

} // namespace zv::aktualizace
