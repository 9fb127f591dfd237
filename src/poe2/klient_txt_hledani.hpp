#pragma once
// Where the game's Client.txt may lie: under every Steam library the system's
// Steam installations list, then in the game's own default folder.

#include "platforma/steam_places.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// The "path" values of a Steam libraryfolders.vdf, in file order, with the
// doubled backslashes of Windows paths undone. Nesting is ignored.
std::vector<std::string> parse_library_folders_vdf(std::string_view text);

// A Windows path ("D:\Games\Steam") as the folder it names inside a Wine
// prefix; none when the text is not a drive path.
std::optional<std::filesystem::path> wine_host_path(const std::filesystem::path& prefix, std::string_view windows_path);

// True for an existing regular file (links followed): no folder, FIFO or device.
bool names_existing_file(const std::filesystem::path& path);

// Every place the log may lie, in the order they are tried, existing or not.
std::vector<std::filesystem::path> client_txt_candidates(const platforma::GameSearchRoots& roots);

// The candidates that are existing files, each file once (the first name stays).
std::vector<std::filesystem::path> find_client_txt_files(const platforma::GameSearchRoots& roots);

} // namespace zv
