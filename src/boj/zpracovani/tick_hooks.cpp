// The processing thread's calls into the trackers and their saved files.
#include "boj/zpracovani/tick_hooks.hpp"

#include "boj/buffy/buff_files.hpp"
#include "boj/buffy/buff_tracker.hpp"
#include "boj/meny/currency_view.hpp"
#include "boj/meny/meny_inventar.hpp"
#include "boj/meter_state.hpp"
#include "boj/pety/pet_files.hpp"
#include "boj/pety/pet_tracker.hpp"
#include "boj/svet/svet_soubor.hpp"
#include "boj/svet/world_part.hpp"
#include "boj/vybava/equipment_tracker.hpp"

#include <utility>

namespace zv::tick_hooks {

bool pet_region_flag(const MeterState& state) { return state.pets.region_flag; }
// The zv:: prefix names the tracker's function, which gets only its own part of the state, and not
// this wrapper of the same name.
void set_pet_region_flag(MeterState& state, bool region) { zv::set_pet_region_flag(state.pets, region); }

void load_pet_file(MeterState& state, const std::filesystem::path& history_file)
{
    zv::load_pet_file(state.pets, history_file);
}

void load_buff_files(MeterState& state, const std::filesystem::path& history_file)
{
    zv::load_buff_files(state.buffs, history_file);
}

void load_world_file(MeterState& state, const std::filesystem::path& history_file)
{
    // When no snapshot can be loaded, the world part stays as it is.
    if (auto snapshot = load_world_snapshot(world_file_beside(history_file)))
        install_world_snapshot(state.world, std::move(*snapshot));
}

void load_currency_file(MeterState& state, const std::filesystem::path& history_file)
{
    if (auto saved = load_currency_inventory(currency_file_beside(history_file)))
        install_currency_inventory(state.currencies, *saved);
}

void save_pet_file(MeterState& state, const std::filesystem::path& history_file)
{
    zv::save_pet_file(state.pets, history_file);
}

void expire_buffs(MeterState& state, std::uint64_t now)
{
    // tick_buffs() calls this before it saves the files and takes the view, so both already
    // reflect what ran out by `now`.
    expire_live_buffs(state.buffs, now);
    expire_remembered_buffs(state.buffs, now);
}

void save_buff_files(MeterState& state, const std::filesystem::path& history_file)
{
    zv::save_buff_files(state.buffs, history_file);
}

std::optional<BuffView> take_buff_view(MeterState& state, std::uint64_t now) { return zv::take_buff_view(state.buffs, now); }

std::optional<EquipmentView> take_equipment_view(MeterState& state)
{
    return zv::take_equipment_view(state.equipment, state.fight);
}

std::optional<PetView> take_pet_view(MeterState& state) { return zv::take_pet_view(state.pets); }

std::optional<SvetSnimek> take_world_save(MeterState& state)
{
    if (!take_world_save_wanted(state.world))
        return std::nullopt;
    // Returned as a copy, so the state keeps its snapshot for a retry and for the view.
    return state.world.snapshot;
}

// Raises the wish again, so that take_world_save() hands out the snapshot at the next tick.
void world_save_failed(MeterState& state) { state.world.save_wanted = true; }

std::optional<SvetSnimek> take_world_view(MeterState& state)
{
    // Asked apart from the save wish: a failed write raises only save_wanted, so its retry does
    // not by itself announce the view again.
    if (!take_world_view_changed(state.world))
        return std::nullopt;
    return state.world.snapshot;
}

std::optional<MenyStav> take_currency_view(MeterState& state, const std::filesystem::path& history_file)
{
    const bool changed = take_currency_view_changed(state.currencies);
    // Without a change, the retry mark is taken down before the write and put back if the write
    // fails. A failed save is thus tried at every tick until it succeeds, even if the inventory
    // stays the same.
    if (changed || std::exchange(state.currencies.file_retry, false))
        if (!save_currency_inventory(currency_file_beside(history_file), state.currencies).ok())
            state.currencies.file_retry = true;
    // A retry alone writes the file but returns nothing, so tick_currencies() neither stores nor
    // emits a view.
    if (!changed)
        return std::nullopt;
    return build_currency_view(state.currencies);
}

bool waits_on_time(const MeterState& state)
{
    const FightContext& fight = state.fight;
    // Lists the state that can change by time alone. tick() passes the opposite to the clock's
    // settled(), and ReplayClock then crosses quiet stretches in one step. New state that runs out
    // by time must be added here, or a replay would skip the ticks it needs.
    return fight.fight_open() || fight.pvp_active() || fight.pending_unknown_record.has_value()
        || !state.buffs.live.empty() || !state.buffs.remembered.empty();
}

} // namespace zv::tick_hooks
