#pragma once
// The user's Downloads folder and showing a file in the file manager.

#include "spolecne/vysledek.hpp"

#include <filesystem>
#include <string_view>

namespace zv::platforma {

// Linux: what `xdg-user-dir DOWNLOAD` names (when it is an absolute path other
// than the home folder itself), else ~/Downloads. Nothing is created.
Result<std::filesystem::path> downloads_folder();

// Opens the file's folder with the file selected where the desktop can, else
// the folder. Runs in the background; failures are dropped.
void reveal_in_file_manager(const std::filesystem::path& file);

// Opens `folder` in the file manager; an error when the opener cannot be started.
Result<void> open_in_file_manager(const std::filesystem::path& folder);

// Opens an http(s) address in the user's browser; an error when the opener
// cannot be started.
Result<void> open_in_browser(std::string_view url);

} // namespace zv::platforma

namespace zv::platforma {

// Whether file names such as NUL or COM1 name devices here (Windows).
bool device_file_names();

} // namespace zv::platforma
