#pragma once
// The process facilities of start-up: waiting for an earlier copy to end,
// the program's own executable, the capture-rights check and the relaunch
// that asks for those rights.

#include "spolecne/vysledek.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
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

// "Administrator" in the program's sense: the rights that packet capture
// needs. Windows: an administrator. Linux: root, or the capture helper
// carries cap_net_raw (the program itself never does).
bool has_capture_rights();

// Why capture rights are missing, in words for the user; nullopt when they
// are not missing or this system gives no reason.
std::optional<std::string> missing_capture_rights_reason();

enum class RightsGiven {
    Relaunched, // a copy with the rights was started; this one should end (Windows)
    ToHelper,   // the capture helper now holds them; this process carries on (Linux)
};

// Asks the user once, through the system's authorisation prompt, for the
// capture rights. Windows starts the program again as an administrator with
// `args`; Linux gives cap_net_raw to the capture helper alone. Does not end
// the calling process. An error's message says why the step failed (empty
// when the system's own prompt said it).
Result<RightsGiven> obtain_capture_rights(const std::vector<std::string>& args);

} // namespace zv::platforma
