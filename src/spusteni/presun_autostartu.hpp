#pragma once
// Setup's move of the shell's own start-with-Windows entry to the scheduled
// task, which can start the program with the rights that capture needs.

#include "spolecne/vysledek.hpp"

#include <functional>
#include <optional>
#include <string>

namespace zv {

struct AutostartEntryMove {
    std::function<Result<bool>()> entry_enabled;
    std::function<bool()> is_elevated;
    // nullopt on success, else the error text.
    std::function<std::optional<std::string>(bool on)> set_task;
    std::function<Result<void>()> disable_entry;
};

// The system's registry entry, rights and task.
AutostartEntryMove system_autostart_entry_move();

// An enabled entry moves when the process may create the task: the entry is
// disabled only once the task exists. True when it moved.
bool move_autostart_entry_to_task(const AutostartEntryMove& steps);

} // namespace zv
