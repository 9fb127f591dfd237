#pragma once
// The bodies of the pages' four log-follower commands. Each answers the JSON
// text of its result (ok) or a "kod:" rejection text.

#include "platforma/steam_places.hpp"
#include "poe2/klient_txt_sledovani.hpp"
#include "prikazy/dispatch.hpp"
#include "spolecne/udalosti.hpp"
#include "stav/poe2_watch.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace zv {

// Takes the running follower out of the state and tells its thread to stop.
// Nothing happens when none runs or the lock is poisoned.
void stop_poe2_follower(Poe2Watch& watch);

// The followed file; none when nothing is followed or the lock is poisoned.
std::optional<std::filesystem::path> poe2_follower_path(Poe2Watch& watch);

// The existing log files of this system's usual places, as a JSON list of texts.
CommandAnswer poe2_najdi_client_txt();
CommandAnswer poe2_najdi_client_txt(const platforma::GameSearchRoots& roots);

// Follows `cesta` (argument `cesta`) on a new thread, replacing any running
// follower; the thread keeps `emitter` for as long as it runs.
CommandAnswer poe2_sleduj(Poe2Watch& watch, std::string_view cesta, std::shared_ptr<EventEmitter> emitter,
    const FollowOptions& options = {});

// The events of the followed file's tail as a JSON list; [] when nothing is followed.
CommandAnswer poe2_stav(Poe2Watch& watch);

CommandAnswer poe2_zastav(Poe2Watch& watch);

} // namespace zv
