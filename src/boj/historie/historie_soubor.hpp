#pragma once
// The fight history file: one JSON array of records, newest first, rewritten
// whole on every change. No copy lives in memory.

#include "boj/historie/zaznam.hpp"
#include "spolecne/vysledek.hpp"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace zv {

inline constexpr double history_min_duration_s = 5.0;
inline constexpr std::size_t history_cap_per_kind = 200;

// Serialises save, delete and clear across the process (one lock, not one per path).
std::mutex& history_file_lock();

// Never fails: a missing, unreadable or invalid file is an empty history.
std::vector<Zaznam> load_history(const std::filesystem::path& path);

// Whether the retention rule keeps a record: a kill, or at least the minimum duration.
bool kept_by_history(const Zaznam& record);

// Retention, newest first, unique times (later twins move up by 1 ms).
void prune_history(std::vector<Zaznam>& list);

std::string serialize_history(const std::vector<Zaznam>& list);

// Adds a finished record. On failure the file is as it was.
// A file that exists but does not read is moved aside first, never overwritten.
Result<void> save_history_record(const std::filesystem::path& path, const Zaznam& record);

// Adds records in one write, as saving each in turn (oldest first) would.
Result<void> save_history_records(const std::filesystem::path& path, const std::deque<Zaznam>& oldest_first);

// Removes every record of that time; the list after it, or the write error.
Result<std::vector<Zaznam>> delete_history_record(const std::filesystem::path& path, std::uint64_t cas_ms);

// Writes "[]" when the file exists; does nothing when it does not.
Result<void> clear_history(const std::filesystem::path& path);

} // namespace zv
