#pragma once
// Creating a file only under a name that nothing holds yet: no existing file
// is replaced and no link is followed, so a name planted by someone else
// cannot redirect the write.

#include "spolecne/vysledek.hpp"

#include <filesystem>
#include <string_view>

namespace zv::platforma {

enum class NewFile {
    Written,
    NameTaken, // an entry of that name exists (a link too, even a dangling one)
};

enum class NewFileAccess {
    Private, // the user only
    Shared,  // as the user's settings give new files
};

// Writes all of `bytes` into a file created under `path`. A failed write
// removes the file it created.
Result<NewFile> write_new_file(const std::filesystem::path& path, std::string_view bytes, NewFileAccess access);

} // namespace zv::platforma
