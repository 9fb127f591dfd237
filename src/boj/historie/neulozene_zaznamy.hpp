#pragma once
// Finished fights already announced to the pages but not yet in the history
// file because its write failed: kept within the history's own caps and
// saved together at the next try, which backs off while the writes fail.

#include "boj/historie/zaznam.hpp"
#include "spolecne/vysledek.hpp"

#include <cstdint>
#include <deque>
#include <filesystem>

namespace zv {

inline constexpr std::uint64_t history_retry_first_ms = 1'000;
inline constexpr std::uint64_t history_retry_max_ms = 60'000;

struct UnsavedHistory {
    std::deque<Zaznam> records; // oldest first
    // Records pushed out by the caps before they could be saved.
    std::uint64_t dropped = 0;
    // Monotonic ms before which no save is tried; 0 after a success.
    std::uint64_t retry_at = 0;
    std::uint64_t backoff_ms = 0;
};

// Keeps a record for the next save; one that the file would never hold
// (too short, no kill) is not kept. Over a cap the oldest of its kind goes.
void keep_unsaved(UnsavedHistory& unsaved, const Zaznam& record);

// Whether a save should be tried at `instant`.
bool unsaved_save_due(const UnsavedHistory& unsaved, std::uint64_t instant);

// Saves every kept record in one write. On success nothing is kept; on
// failure everything stays and the next try moves further away.
Result<void> save_unsaved(UnsavedHistory& unsaved, const std::filesystem::path& history_file, std::uint64_t instant);

} // namespace zv
