#include "platforma/firewall.hpp"

#include "platforma/windows/child_process_windows.hpp"
#include "platforma/windows/text_windows.hpp"

namespace zv {

bool firewall_rule_needed() { return true; }

Result<std::string> firewall_program_path()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return windows::last_os_error();
        if (n < path.size()) {
            path.resize(n);
            return windows::to_utf8(path);
        }
        path.resize(path.size() * 2);
    }
}

Result<CommandOutput> run_firewall_tool(const std::vector<std::string>& arguments)
{
    auto netsh = windows::find_on_search_path(L"netsh");
    if (!netsh)
        return windows::os_error(ERROR_FILE_NOT_FOUND);
    std::vector<std::wstring> wide;
    wide.reserve(arguments.size());
    for (const auto& argument : arguments)
        wide.push_back(windows::to_wide(argument));
    return windows::run_captured(*netsh, wide);
}

} // namespace zv
