/*
 * Supplies the shell with the program's handlers, tied together by one shared StateRegistry. Setup
 * fills the registry with `Boj` and `Poe2Watch` through register_states, the command handler
 * dispatches against it, and the exit handler looks the states up again to stop their work.
 */
#include "aplikace/program.hpp"

#include "aplikace/lista.hpp"
#include "boj/pety/pet_files.hpp"
#include "boj/svet/svet_soubor.hpp"
#include "boj/zachyt/capture_stop.hpp"
#include "boj/zpracovani/recordings_folder.hpp"
#include "poe2/poe2_prikazy.hpp"
#include "prikazy/dispatch.hpp"
#include "stav/boj.hpp"
#include "stav/poe2_watch.hpp"
#include "stav/state_registry.hpp"

#include <memory>

namespace zv {

ProgramHandlers program_handlers()
{
    // Shared by the handlers below; lives as long as the shell holds them.
    auto states = std::make_shared<StateRegistry>();

    ProgramHandlers handlers;
    handlers.commands = [states](AppHandle& app, CommandCall call, const AsyncSpawner& spawn) {
        DispatchEnvironment env{*states, app, spawn};
        return dispatch_command(env, std::move(call));
    };
    // The saved data is read here, before `Boj` is registered: the history path lies in the files
    // folder, and the world snapshot is sought beside it.
    handlers.register_states = [states](AppHandle&, const AppFolders& folders) -> Result<void> {
        auto history = folders.files / "historie-boje.json";
        states->manage(std::make_shared<Boj>(BojSetup{folders.recordings, history,
                                                      load_pet_collection(folders.recordings, false),
                                                      load_world_snapshot(world_file_beside(history))}));
        states->manage(std::make_shared<Poe2Watch>());
        return {};
    };
    handlers.prune_recordings = [](const std::filesystem::path& recordings, std::uint64_t now_ms) {
        prune_recordings(recordings, now_ms, 0);
    };
    handlers.close_requested = [](AppHandle& app, std::string_view label) { return close_main_rule(app, label); };
    // Each state is checked because setup may have ended before it was registered.
    handlers.exiting = [states](AppHandle&) {
        if (auto boj = states->get<Boj>())
            handle_app_exit(boj->stop_flag_slot, *boj->running);
        // The follower would go on reading the log while the process ends.
        if (auto poe2 = states->get<Poe2Watch>())
            stop_poe2_follower(*poe2);
    };
    return handlers;
}

} // namespace zv
