#pragma once
// Start at logon through a scheduled task, managed with the schtasks tool.

#include "spolecne/vysledek.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace zv {

struct ScheduledTaskSetup {
    std::string tool = "schtasks";
    std::function<Result<std::filesystem::path>()> executable;
    std::filesystem::path temp_folder;
    std::uint32_t process_id = 0;
    std::optional<std::string> user_domain;
    std::optional<std::string> user_name;
};

// The running system's values.
ScheduledTaskSetup system_scheduled_task_setup();

// "zv-app-uloha-<pid>.xml" in the temporary folder.
std::filesystem::path task_definition_path(const ScheduledTaskSetup& setup);

// True when the tool ran and found the task; a tool that cannot start counts as no task.
bool scheduled_task_exists(const ScheduledTaskSetup& setup);

// nullopt on success, else the error text for the pages.
std::optional<std::string> set_scheduled_task(const ScheduledTaskSetup& setup, bool on);

} // namespace zv
