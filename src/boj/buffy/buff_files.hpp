#pragma once
// buffy-predmety.json (learned consumables: buff id -> item id) and
// buffy-pamet.json (remembered buffs: buff id -> {trvani_ms, konec_ms}).

#include "boj/buffy/buff_tracker.hpp"
#include "spolecne/vysledek.hpp"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zv {

inline constexpr std::string_view learned_consumables_file = "buffy-predmety.json";
inline constexpr std::string_view remembered_buffs_file = "buffy-pamet.json";

std::string serialize_learned_consumables(const std::unordered_map<std::uint32_t, std::uint32_t>& learned);
std::string serialize_remembered_buffs(const std::map<std::uint32_t, ZapamatovanyBuff>& remembered);

Result<std::unordered_map<std::uint32_t, std::uint32_t>> read_learned_consumables(std::string_view text);
Result<std::map<std::uint32_t, ZapamatovanyBuff>> read_remembered_buffs(std::string_view text);

// A fresh start: each file that reads replaces its map; one that does not leaves the map alone.
void load_buff_files(BuffTracker& tracker, const std::filesystem::path& history_file);

// The tick's writes while buffy is on: each file whose changed flag is set
// is written; the flag is cleared only when the write succeeded, so a failed
// write is tried again at the next tick.
void save_buff_files(BuffTracker& tracker, const std::filesystem::path& history_file);

} // namespace zv
