#pragma once
// The recordings folder: listing "boj-<ms>.pcap" files and keeping the folder
// within its age and size limits.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace zv {

struct RecordingEntry {
    std::uint64_t time = 0; // ms since 1970, from the file name
    std::uint64_t size = 0; // bytes, as listed
    std::filesystem::path path;
};

inline constexpr std::uint64_t recordings_max_age_ms = 604'800'000;
inline constexpr std::uint64_t recordings_max_total_bytes = 2'147'483'648;

// The time in a recording's name, or nullopt when the name is not one.
std::optional<std::uint64_t> parse_recording_name(std::string_view name);

// The next recording of the listing, or nullopt at its end; entries that
// cannot be read or are named otherwise are skipped.
std::optional<RecordingEntry> next_recording_entry(std::filesystem::directory_iterator& it);

// Every recording of the folder by time, then size, then path. An unreadable
// folder lists as empty.
std::vector<RecordingEntry> list_recordings(const std::filesystem::path& folder);

// Deletes recordings older than seven days, then the oldest until the rest
// plus `reserve` fits in 2 GiB. Deletion failures are ignored by design.
void prune_recordings(const std::filesystem::path& folder, std::uint64_t now_ms, std::uint64_t reserve);

} // namespace zv
