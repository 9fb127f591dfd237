#pragma once
// How this system starts a program when the user logs on.

#include <filesystem>
#include <optional>

namespace zv::platforma {

enum class AutostartMechanism {
    DesktopEntry,  // an XDG autostart entry in the user's configuration folder
    ScheduledTask, // a Task Scheduler task managed through schtasks
};

AutostartMechanism autostart_mechanism();

// The folder of the user's autostart entries ($XDG_CONFIG_HOME when absolute,
// else ~/.config, then "autostart"); none without either.
std::optional<std::filesystem::path> autostart_folder();

} // namespace zv::platforma
