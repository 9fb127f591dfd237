#pragma once
// The process facilities of start-up: waiting for an earlier copy to end,
// the program's own executable, the capture-rights check and the relaunch
// that asks for those rights.

#include "spolecne/vysledek.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zv::platforma {

enum class WaitOutcome {
    Ended,    // the process ended (or had already ended) within the time
    TimedOut, // still running when the time ran out
};

// Waits for process `pid` to end, at most `limit`. An error when the process
// cannot be opened (no such process, no access).
Result<WaitOutcome> wait_for_process(std::uint32_t pid, std::chrono::milliseconds limit);

std::uint32_t current_process_id();

Result<std::filesystem::path> current_executable();

// "Administrator" in the program's sense: the rights that packet capture needs.
bool has_capture_rights();

// Asks the user once, through the system's authorisation prompt, to give the
// program's executable the capture rights, then starts it again with `args`.
// Does not end the calling process. An error when either step fails.
Result<void> relaunch_with_capture_rights(const std::vector<std::string>& args);

} // namespace zv::platforma
