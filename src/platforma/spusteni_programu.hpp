#pragma once
// Running a helper tool to its end with its output captured: no shell, no
// console window, the arguments handed over as they are.

#include "spolecne/vysledek.hpp"

#include <string>
#include <vector>

namespace zv::platforma {

struct ProgramOutput {
    int exit_code = 0; // a process ended by a signal counts as 128 + the signal
    std::string out;
    std::string err;
};

// `program` without a folder is looked up on PATH. An error when it cannot be started.
Result<ProgramOutput> run_program(const std::string& program, const std::vector<std::string>& args);

// Starts `program` and lets it run on its own; nothing waits for it.
Result<void> start_detached(const std::string& program, const std::vector<std::string>& args);

} // namespace zv::platforma
