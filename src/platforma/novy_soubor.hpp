#pragma once
// Files and folders that an elevated process makes in places other users may
// reach: a name that is taken (by a file or by a link, even a dangling one) is
// never reused, so a name planted by someone else cannot redirect the write.

#include "spolecne/vysledek.hpp"

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace zv::platforma {

// Creates `path` for writing only when no entry of that name exists; a link
// there is not followed. A taken name fails with `name_taken` set.
struct NewFileError {
    Error error;
    bool name_taken = false;
};
std::FILE* create_new_file(const std::filesystem::path& path, NewFileError& failure);

enum class NewFile {
    Written,
    NameTaken,
};

enum class NewFileAccess {
    Private, // the user only
    Shared,  // as the user's settings give new files
};

// Writes all of `bytes` into a file created under `path`. A failed write
// removes the file it created.
Result<NewFile> write_new_file(const std::filesystem::path& path, std::string_view bytes, NewFileAccess access);

// Creates the folder with its missing parents; the folder itself is made
// private to the user. An existing folder is accepted only when it is a real
// folder, not a link, and not open to writing by other users unless it is ours.
Result<void> prepare_private_folder(const std::filesystem::path& path);

} // namespace zv::platforma
