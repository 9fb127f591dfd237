#pragma once
// Start at logon through an XDG autostart entry.

#include "spolecne/vysledek.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

// The entry's file name in the autostart folder.
std::string autostart_entry_name();

// The entry that starts `executable` hidden. An error for a path that an
// entry cannot carry (control characters, invalid UTF-8).
Result<std::string> autostart_entry_text(std::string_view executable);

// The entry exists and is not switched off (Hidden, or disabled for GNOME).
bool autostart_entry_enabled(const std::filesystem::path& folder);

// Writes (replacing) or removes the entry; the folder is created when needed.
// nullopt on success, else the error text for the pages.
std::optional<std::string> set_autostart_entry(const std::filesystem::path& folder, bool on,
                                               const std::filesystem::path& executable);

} // namespace zv
