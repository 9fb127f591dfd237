#pragma once
// svet.json beside the history file: read at setup and at each start of the
// processing thread, written by the tick when the world save flag was set.

#include "boj/svet/svet_snimek.hpp"
#include "spolecne/vysledek.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace zv {

inline constexpr const char* kWorldFileName = "svet.json";

// The history file's path with its file name replaced.
std::filesystem::path world_file_beside(const std::filesystem::path& history_file);

// None when the file is missing, unreadable or invalid.
std::optional<SvetSnimek> load_world_snapshot(const std::filesystem::path& path);

std::string world_snapshot_text(const SvetSnimek& snapshot);
Result<void> save_world_snapshot(const std::filesystem::path& path, const SvetSnimek& snapshot);

} // namespace zv
