#pragma once
// What the processing thread asks of the trackers, the tallies and the saved
// files at its start, at each turn and at each tick. One function per
// service; each is defined once, where its service lives.

#include "boj/buffy/buff_view.hpp"
#include "boj/funkce.hpp"
#include "boj/meny/meny_stav.hpp"
#include "boj/pety/pet_view.hpp"
#include "boj/svet/svet_snimek.hpp"
#include "boj/vybava/equipment_view.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zv {

struct MeterState;

namespace tick_hooks {

// The pet tracker's region flag.
bool pet_region_flag(const MeterState& state);
void set_pet_region_flag(MeterState& state, bool region);

// A fresh start reads the data-folder files beside the history file, in this order.
void load_pet_file(MeterState& state, const std::filesystem::path& history_file);
void load_buff_files(MeterState& state, const std::filesystem::path& history_file);
void load_world_file(MeterState& state, const std::filesystem::path& history_file);
void load_currency_file(MeterState& state, const std::filesystem::path& history_file);

// Files and views. A save keeps its changed flag set when the write fails.
void save_pet_file(MeterState& state, const std::filesystem::path& history_file);
void expire_buffs(MeterState& state, std::uint64_t now);
void save_buff_files(MeterState& state, const std::filesystem::path& history_file);
std::optional<BuffView> take_buff_view(MeterState& state, std::uint64_t now);
std::optional<EquipmentView> take_equipment_view(MeterState& state);
std::optional<PetView> take_pet_view(MeterState& state);
// The world to save when its save flag was set (the flag is taken).
std::optional<SvetSnimek> take_world_save(MeterState& state);
void world_save_failed(MeterState& state);
std::optional<SvetSnimek> take_world_view(MeterState& state);
// The currency view when it changed; writes meny-inventar.json first, and
// again at each call while that write keeps failing.
std::optional<MenyStav> take_currency_view(MeterState& state, const std::filesystem::path& history_file);

// Whether a tick without packets could still change something: an open fight
// or PvP episode, a pending record, or buffs that will expire.
bool waits_on_time(const MeterState& state);

} // namespace tick_hooks
} // namespace zv
