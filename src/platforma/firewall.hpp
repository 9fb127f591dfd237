#pragma once
// The host firewall as the capture sees it: whether incoming copies need an
// allow rule, and running the firewall tool without a console window.

#include "spolecne/vysledek.hpp"

#include <string>
#include <vector>

namespace zv {

struct CommandOutput {
    int exit_code = 0;
    std::string standard_output; // raw bytes as the tool wrote them
    std::string standard_error;
};

// Windows: raw sockets only see incoming copies that the firewall lets in.
// Linux: packet sockets see traffic before the firewall, so no rule is needed.
bool firewall_rule_needed();

// The running executable, as the rule's program.
Result<std::string> firewall_program_path();

// Runs the firewall tool ("netsh", found on the search path) with these
// arguments, each passed as one, waiting for its end.
Result<CommandOutput> run_firewall_tool(const std::vector<std::string>& arguments);

} // namespace zv
