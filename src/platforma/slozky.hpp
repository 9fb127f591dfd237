#pragma once
// The user's folders the program keeps its files in.

#include "spolecne/vysledek.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace zv::platforma {

// The user's local application data folder (Linux: $XDG_DATA_HOME when it is
// an absolute path, else ~/.local/share). Nothing is created.
Result<std::filesystem::path> local_data_folder();

// The user's roaming application data folder, where settings follow the user
// (Linux: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config;
// Windows: the roaming AppData). Nothing is created.
Result<std::filesystem::path> roaming_data_folder();

// A temporary folder that only the current user can enter, created when
// missing. An error when it exists but belongs to someone else or is open to others.
Result<std::filesystem::path> private_temp_folder();

// The folder for per-user run-time files such as sockets ($XDG_RUNTIME_DIR),
// none when the session has none.
std::optional<std::filesystem::path> runtime_folder();

// Creates `dir` and its missing parents, readable by the user only.
Result<void> create_private_folder(const std::filesystem::path& dir);

std::string current_working_folder();

} // namespace zv::platforma
