#pragma once
// Replays a pcap file through the processing thread that boj_spust starts,
// printing every event (and optionally every dispatched message) as one JSON
// line. The program zv-prehraj is a thin shell around it.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zv {

struct CaptureConsumerStart;

inline constexpr std::uint64_t replay_quiet_tail_ms = 60'000;

struct ReplayOptions {
    std::filesystem::path file;
    std::filesystem::path data_folder;
    bool all_fights = false;
    std::optional<std::string> region;
    std::optional<std::string> character;
    bool print_messages = false;
    // The real clock instead of one that follows the capture times.
    bool fast = false;
    // Last say over the processing thread's start (tests put faults in it).
    std::function<void(CaptureConsumerStart&)> adjust_start;
};

// Parses the arguments after the program name; an error text otherwise.
struct ReplayArguments {
    std::optional<ReplayOptions> options;
    std::string error;
};
ReplayArguments parse_replay_arguments(const std::vector<std::string>& args);

// 0 after a full replay; 1 when the run ended by a failure, 2 when the file
// cannot be read (the reason on `err`).
int run_replay(const ReplayOptions& options, std::FILE* out, std::FILE* err);

} // namespace zv
