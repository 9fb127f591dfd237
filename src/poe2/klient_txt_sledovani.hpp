#pragma once
// Following the game's Client.txt: each round reads what was appended since
// the last one and reports the complete lines as `poe2-udalost`.

#include "poe2/poe2_udalost.hpp"
#include "spolecne/udalosti.hpp"
#include "spolecne/vysledek.hpp"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zv {

inline constexpr std::string_view poe2_event_name = "poe2-udalost";
inline constexpr std::string_view poe2_thread_name = "poe2-client-txt";
inline constexpr std::uint64_t client_txt_tail_bytes = 262'144;

// Owned by one follower thread alone.
struct Poe2Follower {
    std::filesystem::path path;
    // Bytes after the last line feed seen: a line still being written.
    std::string pending;
    // Bytes of the file already consumed.
    std::uint64_t offset = 0;
    std::int64_t reference_time = 0;
    // A line outgrew max_pending_bytes; its remaining bytes are skipped up to its line feed.
    bool skipping_long_line = false;
};

struct FollowOptions {
    std::chrono::milliseconds round_interval{500};
    // A round reads in chunks of this size, so a log that grew a lot while
    // nobody looked passes through in bounded memory.
    std::size_t chunk_bytes = 1 << 20;
    // A line longer than this is no line the game writes; it is dropped.
    std::size_t max_pending_bytes = 1 << 20;
};

// Starts at the file's current end, so only lines written from now on count;
// the reference time starts five minutes before `now_seconds`.
Result<Poe2Follower> new_poe2_follower(const std::filesystem::path& path, std::int64_t now_seconds);

// One round. Failures (missing, locked, unreadable file) only skip the round.
void run_follow_round(Poe2Follower& follower, EventEmitter& emitter, const std::atomic<bool>& stop,
    const FollowOptions& options = {});

// The follower thread's body: rounds until the stop flag is seen.
void follow_client_txt(Poe2Follower follower, std::shared_ptr<std::atomic<bool>> stop, EventEmitter& emitter,
    FollowOptions options = {});

// The events of the file's last client_txt_tail_bytes, in file order.
Result<std::vector<Poe2Event>> read_client_txt_tail(const std::filesystem::path& path);

} // namespace zv
