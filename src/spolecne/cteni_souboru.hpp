#pragma once
// Reading a small file whole: the data folder's files, Steam's library list.

#include <filesystem>
#include <optional>
#include <string>

namespace zv {

// The file's bytes as they are; nullopt when it cannot be opened or a read fails.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

} // namespace zv
