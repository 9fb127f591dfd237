#pragma once
// Start with the system, by the mechanism this system has: a scheduled task
// on Windows, an autostart entry on Linux. Both start the program with "--skryte".

#include <optional>
#include <string>

namespace zv {

bool autostart_task_exists();

// nullopt on success, else the error text for the pages.
std::optional<std::string> set_autostart_task(bool on);

} // namespace zv
