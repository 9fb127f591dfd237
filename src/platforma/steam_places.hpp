#pragma once
// Where this system keeps Steam and installed programs, for finding a game's files.

#include <filesystem>
#include <optional>
#include <vector>

namespace zv::platforma {

struct SteamFolder {
    std::filesystem::path folder;
    // Set for a Steam that runs inside a Wine prefix: its library list then
    // holds Windows paths that lead into this prefix.
    std::optional<std::filesystem::path> wine_prefix;
};

struct GameSearchRoots {
    // In the order they are tried.
    std::vector<SteamFolder> steam_folders;
    // The 32-bit programs folders ("Program Files (x86)") a game installs into by default.
    std::vector<std::filesystem::path> program_folders;
};

GameSearchRoots game_search_roots();

} // namespace zv::platforma
