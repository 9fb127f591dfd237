/*
 * Runs netsh, looked up on PATH, with its arguments converted from UTF-8 to UTF-16, and gives this
 * program's own path as UTF-8 text.
 */
#include "platforma/firewall.hpp"

#include "platforma/proces.hpp"
#include "platforma/windows/child_process_windows.hpp"
#include "platforma/windows/text_windows.hpp"

namespace zv {

bool firewall_rule_needed() { return true; }

Result<std::string> firewall_program_path()
{
    auto exe = platforma::current_executable();
    if (!exe)
        return exe.error();
    return windows::to_utf8(exe.value().native());
}

Result<CommandOutput> run_firewall_tool(const std::vector<std::string>& arguments)
{
    auto netsh = windows::find_on_search_path(L"netsh");
    // A missing tool is reported as the system's file-not-found error, before any argument is
    // converted or process started.
    if (!netsh)
        return windows::os_error(ERROR_FILE_NOT_FOUND);
    std::vector<std::wstring> wide;
    wide.reserve(arguments.size());
    for (const auto& argument : arguments)
        wide.push_back(windows::to_wide(argument));
    return windows::run_captured(*netsh, wide);
}

} // namespace zv
