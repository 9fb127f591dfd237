#pragma once
// pety-sbirka.json: the pet collection, pet id -> [level, souls].

#include "boj/pety/pet_tracker.hpp"
#include "spolecne/vysledek.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

inline constexpr std::string_view pet_collection_file = "pety-sbirka.json";

std::string serialize_pet_collection(const PetCollection& collection);
Result<PetCollection> read_pet_collection(std::string_view text);

// A fresh start of the processing thread: installs the file's collection
// (install_pet_collection decides whether it is taken).
void load_pet_file(PetTracker& tracker, const std::filesystem::path& history_file);

// The tick's write while pety is on: with the save flag set and the
// collection known the file is written; the flag stays set only when that
// write failed, so the next tick tries again.
void save_pet_file(PetTracker& tracker, const std::filesystem::path& history_file);

// The pets view from the saved collection alone, for setup and boj_region
// while no capture runs. The file lies beside the recordings folder (in it
// when the folder has no parent); none when it cannot be read or parsed.
std::optional<PetView> load_pet_collection(const std::filesystem::path& recordings_folder, bool region_flag,
                                           const PetCatalogs* catalogs = nullptr);

} // namespace zv
