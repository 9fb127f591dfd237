/*
 * Chooses the program's folders and runs the setup steps in a fixed order. setup_application
 * reaches the folders and the clock through SetupSteps, so they can be replaced;
 * system_setup_steps supplies the real ones. An error from the temporary folder, the states or the
 * tray ends the setup, while a refused data folder leads to the temporary one.
 */
#include "aplikace/nastaveni.hpp"

#include "aplikace/lista.hpp"
#include "aplikace/start.hpp"
#include "platforma/slozky.hpp"
#include "spusteni/presun_autostartu.hpp"

#include <algorithm>
#include <chrono>

namespace zv {

AppFolders resolve_app_folders(const Result<std::filesystem::path>& local_data, const std::filesystem::path& temp,
                               std::string_view identifier)
{
    AppFolders f;
    if (local_data) {
        // With local data /d and identifier x, recordings is /d/x/nahravky-boje and files is /d/x;
        // in the fallback, files is the temporary folder itself.
        f.recordings = local_data.value() / identifier / k_recordings_folder;
    } else {
        f.recordings = temp / k_fallback_recordings_folder;
        f.in_temp = true;
    }
    // Without a parent, as when `temp` is empty, both paths are the same folder.
    f.files = f.recordings.has_parent_path() ? f.recordings.parent_path() : f.recordings;
    return f;
}

SetupSteps system_setup_steps()
{
    SetupSteps s;
    s.local_data_folder = [] { return platforma::local_data_folder(); };
    s.temp_folder = [] { return platforma::private_temp_folder(); };
    s.create_folder = [](const std::filesystem::path& p) { return platforma::create_private_folder(p); };
    s.now_ms = [] {
        auto since = std::chrono::system_clock::now().time_since_epoch();
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
        // A clock set before 1970 gives 0 instead of a huge unsigned number.
        return ms > 0 ? static_cast<std::uint64_t>(ms) : std::uint64_t{0};
    };
    s.move_autostart_entry = [] { (void)move_autostart_entry_to_task(system_autostart_entry_move()); };
    return s;
}

Result<void> setup_application(AppHandle& app, const SetupSteps& steps)
{
    const std::string_view identifier = k_bundle_identifier;
    auto local = steps.local_data_folder();
    // The temporary folder is needed only as the fallback.
    std::filesystem::path temp;
    auto need_temp = [&]() -> Result<void> {
        auto t = steps.temp_folder();
        if (!t)
            return Error::from_literal(ErrorKind::Io, "no folder for the program's files: " + t.error().display());
        temp = t.value();
        return {};
    };
    if (!local) {
        if (auto t = need_temp(); !t)
            return t;
    }
    AppFolders folders = resolve_app_folders(local, temp, identifier);
    // Nothing would create the data folder later, and the saved files would
    // then never be written; when it cannot be made, the fallback takes over.
    if (!folders.in_temp && !steps.create_folder(folders.files)) {
        if (auto t = need_temp(); !t)
            return t;
        // The made-up error only selects the fallback branch of resolve_app_folders; its text is
        // shown nowhere.
        folders = resolve_app_folders(Error::from_literal(ErrorKind::Io, "not creatable"), temp, identifier);
    }

    // Pruning comes before the states, so what they load from the recordings folder is what
    // pruning left.
    if (steps.prune)
        steps.prune(folders.recordings, steps.now_ms());

    if (steps.register_states) {
        if (auto r = steps.register_states(app, folders); !r)
            return r;
    }

    if (auto tray = create_program_tray(app); !tray)
        return tray;

    if (steps.move_autostart_entry)
        steps.move_autostart_entry();

    const auto args = app.args();
    // The tray icon exists by now, so a window hidden at start can be opened from it.
    if (std::find(args.begin(), args.end(), k_hidden_option) != args.end() && app.has_window("main"))
        (void)app.hide_window("main");
    return {};
}

} // namespace zv
