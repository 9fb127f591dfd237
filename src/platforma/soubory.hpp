#pragma once
// File operations that need more than the standard library gives: writing a
// file that is on the disk before it is used, and replacing one file by another.

#include "spolecne/vysledek.hpp"

#include <filesystem>
#include <string_view>

namespace zv {

// Creates or truncates `path`, writes all of `bytes` and flushes them to the
// disk before closing, so that a later rename cannot expose an empty file.
Result<void> write_file_synced(const std::filesystem::path& path, std::string_view bytes);

// Moves `from` over `to` in one step, replacing an existing `to`.
Result<void> replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace zv
