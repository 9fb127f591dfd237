#pragma once
// The setup hook: where the program's files live, the pruning of old
// recordings, the managed states, the tray icon, the move of an older
// start-with-Windows entry, and the hidden start.

#include "prikazy/app_handle.hpp"
#include "spolecne/vysledek.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace zv {

inline constexpr std::string_view k_recordings_folder = "nahravky-boje";
inline constexpr std::string_view k_fallback_recordings_folder = "zv-nahravky-boje";

struct AppFolders {
    std::filesystem::path recordings;
    // The folder of the saved files: the one that holds the recordings folder.
    std::filesystem::path files;
    bool in_temp = false;
};

// The data folder is local data + `identifier`; without local data the
// temporary folder takes both the recordings and the files.
AppFolders resolve_app_folders(const Result<std::filesystem::path>& local_data, const std::filesystem::path& temp,
                               std::string_view identifier);

struct SetupSteps {
    std::function<Result<std::filesystem::path>()> local_data_folder;
    std::function<Result<std::filesystem::path>()> temp_folder;
    std::function<Result<void>(const std::filesystem::path&)> create_folder;
    std::function<std::uint64_t()> now_ms;
    // Removes old recordings (seven days, then size); empty: nothing to prune with.
    std::function<void(const std::filesystem::path& recordings, std::uint64_t now_ms)> prune;
    // Builds and registers the managed states from the folders.
    std::function<Result<void>(AppHandle&, const AppFolders&)> register_states;
    // Moves an enabled start-with-Windows entry of the shell to the scheduled task; empty: nothing to move.
    std::function<void()> move_autostart_entry;
};

// The process's own steps: the system's folders and clock.
SetupSteps system_setup_steps();

// Runs once on the main thread when the loop is ready. An error stops the program.
Result<void> setup_application(AppHandle& app, const SetupSteps& steps);

} // namespace zv
