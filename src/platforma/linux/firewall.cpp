/*
 * The Linux side: no rule is asked for, and running the tool always ends in Unsupported.
 */
#include "platforma/firewall.hpp"

#include <cerrno>
#include <climits>

#include <unistd.h>

namespace zv {

bool firewall_rule_needed() { return false; }

Result<std::string> firewall_program_path()
{
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
    if (n < 0)
        return Error::from_errno(errno);
    // readlink writes no terminating zero, so the length comes from its result.
    return std::string(path, static_cast<std::size_t>(n));
}

Result<CommandOutput> run_firewall_tool(const std::vector<std::string>&)
{
    return Error::from_literal(ErrorKind::Unsupported, "no firewall tool on this system");
}

} // namespace zv
