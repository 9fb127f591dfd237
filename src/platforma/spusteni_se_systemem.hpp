#pragma once
// How this system starts a program when the user logs on.

#include "spolecne/vysledek.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

namespace zv::platforma {

enum class AutostartMechanism {
    DesktopEntry,  // an XDG autostart entry in the user's configuration folder
    ScheduledTask, // a Task Scheduler task managed through schtasks
};

AutostartMechanism autostart_mechanism();

// The folder of the user's autostart entries ($XDG_CONFIG_HOME when absolute,
// else ~/.config, then "autostart"); none without either.
std::optional<std::filesystem::path> autostart_folder();

// The start-with-Windows entry that the shell itself keeps: the value of this
// name under the user's Run key in the registry. Setup moves an enabled one to
// the scheduled task. Linux has no such entry: it is never enabled there.
inline constexpr std::string_view shell_autostart_entry_name = "ZV App";
Result<bool> shell_autostart_entry_enabled();
// Removes the entry; one that is not there is no error.
Result<void> disable_shell_autostart_entry();

} // namespace zv::platforma
