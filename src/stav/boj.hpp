#pragma once
// The combat meter's shared state, registered once as `boj`. Commands (main
// thread) set flags and switches here that the processing thread reads at its
// next turn; the processing thread publishes copies of its views here. Every
// shared part is a reference-counted handle so that the processing thread can
// hold its own reference. No code path holds two of these locks at once, and
// a lock is held only to copy, store, replace or swap its value.

#include "boj/buffy/buff_view.hpp"
#include "boj/funkce.hpp"
#include "boj/meny/meny_stav.hpp"
#include "boj/pety/pet_view.hpp"
#include "boj/souboj/meter_status.hpp"
#include "boj/svet/svet_snimek.hpp"
#include "boj/vybava/equipment_view.hpp"
#include "spolecne/zamek.hpp"

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zv {

// The processing thread's own meter state; only parked here between captures.
struct MeterState;

static_assert(std::atomic<bool>::is_always_lock_free);

using SharedFlag = std::shared_ptr<std::atomic<bool>>;

template <typename T>
using SharedLocked = std::shared_ptr<Locked<T>>;

// What setup has found on disk when it builds Boj.
struct BojSetup {
    std::filesystem::path recordings_folder;
    std::filesystem::path history_file;
    std::optional<PetView> initial_pet_view;
    std::optional<SvetSnimek> initial_world_view;
};

struct Boj {
    explicit Boj(BojSetup setup);
    Boj(const Boj&) = delete;
    Boj& operator=(const Boj&) = delete;

    const std::filesystem::path recordings_folder;
    const std::filesystem::path history_file;

    // Set by boj_spust with an atomic swap; cleared by the processing thread as its last step.
    SharedFlag running;
    SharedLocked<MeterStatus> status;
    // The processing thread swaps it back to false each loop turn.
    SharedFlag new_fight_requested;
    // False: only boss fights are tracked.
    SharedFlag all_fights;
    SharedFlag region_flag;
    SharedLocked<std::optional<std::string>> own_character_name;

    SharedLocked<std::optional<PetView>> pet_view;
    SharedLocked<std::optional<EquipmentView>> equipment_view;
    SharedLocked<std::optional<BuffView>> buff_view;
    SharedLocked<std::optional<SvetSnimek>> world_view;
    SharedLocked<std::optional<MenyStav>> currency_view;

    // Null while no stopped capture has parked its state.
    SharedLocked<std::shared_ptr<MeterState>> parked_meter_state;

    // What the processing thread and the view commands obey.
    SharedLocked<Funkce> effective_switches;
    SharedFlag recording_switch;

    // The stop flag of the latest capture; before the first one a flag that is already set.
    Locked<SharedFlag> stop_flag_slot;
    // What the page asked for; decides whether a capture may start.
    Locked<Funkce> requested_switches;
};

// The status record as setup creates it: everything off, zero or null, except
// the recordings folder and the four switches (on).
MeterStatus initial_meter_status(const std::filesystem::path& recordings_folder);

// Sets the flag held in the stop-flag slot (nothing when the slot is poisoned).
void stop_capture(Boj& boj);

// The effective switches; a poisoned lock gives all four on.
Funkce read_feature_switches(Boj& boj);

// Makes the requested switches effective, one lock after another: the requested
// switches (all on when poisoned), the effective switches, the status record's
// `funkce` (and `souboj` null when dps is off), the buff view (none when buffy
// is off); with all four off the running capture is asked to stop.
void push_feature_switches(Boj& boj);

} // namespace zv
