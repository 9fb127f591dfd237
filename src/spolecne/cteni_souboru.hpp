#pragma once
// Reading a small file whole: the data folder's files, Steam's library list.

#include "spolecne/vysledek.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zv {

// Far above what any data-folder file reaches under its own caps (a full
// history is a few MiB); a larger file is no file of ours and reads as
// unreadable instead of being parsed into memory many times its size.
inline constexpr std::uint64_t data_file_limit_bytes = 16ull << 20;

// The file's bytes as they are. Only a regular file of at most `limit` bytes
// reads; a folder, a FIFO or a device in its place is an error, and the read
// never waits for a writer.
Result<std::string> read_file_bounded(const std::filesystem::path& path,
                                      std::uint64_t limit = data_file_limit_bytes);

// The same, nullopt for any failure.
std::optional<std::string> read_whole_file(const std::filesystem::path& path,
                                           std::uint64_t limit = data_file_limit_bytes);

} // namespace zv
