/*
 * Lists candidate folders for Steam and for Windows programs under Wine without checking that they
 * exist, so a caller must expect missing ones and several paths to the same place. Each Steam
 * entry pairs the folder with its Wine prefix, or with nullopt for a native install.
 */
#include "platforma/steam_places.hpp"

#include <cstdlib>

namespace zv::platforma {

namespace {

std::optional<std::filesystem::path> environment_folder(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::filesystem::path(value);
}

} // namespace

GameSearchRoots game_search_roots()
{
    GameSearchRoots roots;
    std::optional<std::filesystem::path> home = environment_folder("HOME");
    if (home) {
        roots.steam_folders.push_back({*home / ".local/share/Steam", std::nullopt});
        roots.steam_folders.push_back({*home / ".steam/steam", std::nullopt});
        roots.steam_folders.push_back({*home / ".var/app/com.valvesoftware.Steam/.local/share/Steam", std::nullopt});
        roots.steam_folders.push_back({*home / "snap/steam/common/.local/share/Steam", std::nullopt});
    }
    std::optional<std::filesystem::path> prefix = environment_folder("WINEPREFIX");
    // WINEPREFIX wins over ~/.wine; with neither it nor HOME set, no folder is added at all.
    if (!prefix && home)
        prefix = *home / ".wine";
    if (prefix) {
        std::filesystem::path programs = *prefix / "drive_c/Program Files (x86)";
        roots.steam_folders.push_back({programs / "Steam", *prefix});
        roots.program_folders.push_back(programs);
    }
    return roots;
}

} // namespace zv::platforma
