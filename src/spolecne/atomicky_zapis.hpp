#pragma once
// Every data-folder file is written as "<target>.tmp" and then moved over the
// target, so a reader sees the old file or the new one, never a torn one.

#include "spolecne/vysledek.hpp"

#include <filesystem>
#include <string_view>

namespace zv {

Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

} // namespace zv
