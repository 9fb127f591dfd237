#pragma once
// The one way every data-folder file is written: to "<target>.tmp" first,
// flushed to the disk, then moved over the target. Readers see the old file or
// the new one, never a part; a failure leaves the old target whole (and
// possibly the .tmp file, which the next write truncates).

#include "spolecne/vysledek.hpp"

#include <filesystem>
#include <string_view>

namespace zv {

// The temporary sibling: the whole target path followed by ".tmp".
std::filesystem::path temporary_path_for(const std::filesystem::path& target);

// Creates no folder: a missing parent fails like any other write.
Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

} // namespace zv
