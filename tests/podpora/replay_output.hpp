#pragma once
// Runs the replay of a pcap file through the processing thread in this
// process and collects what it printed: one JSON value per line.

#include "boj/zpracovani/replay.hpp"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zv::test {

struct ReplayOutput {
    int exit_code = 0;
    std::vector<nlohmann::json> lines;
    std::string err;
};

// `args` as the program takes them; the data folder goes in front.
// `adjust` has the last word over the parsed options.
ReplayOutput replay_in_process(const std::filesystem::path& data_folder, std::vector<std::string> args,
                               const std::function<void(ReplayOptions&)>& adjust = {});

// The data of every event of that name, in the order emitted.
std::vector<nlohmann::json> replay_events(const ReplayOutput& output, const std::string& name);

} // namespace zv::test
