#pragma once
// The shell's known folders (the user's data, downloads, ...), for the Windows
// side of the platform layer only.

#include "spolecne/vysledek.hpp"

#include <filesystem>

#include <shlobj.h>

namespace zv::windows {

Result<std::filesystem::path> known_folder(REFKNOWNFOLDERID id);

} // namespace zv::windows
