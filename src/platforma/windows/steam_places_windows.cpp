/*
 * Gives the game search its fixed starting folders, without checking that either of them exists on
 * this machine.
 */
#include "platforma/steam_places.hpp"

namespace zv::platforma {

GameSearchRoots game_search_roots()
{
    GameSearchRoots roots;
    roots.steam_folders.push_back({std::filesystem::path(L"C:\\Program Files (x86)\\Steam"), std::nullopt});
    roots.program_folders.push_back(std::filesystem::path(L"C:\\Program Files (x86)"));
    return roots;
}

} // namespace zv::platforma
