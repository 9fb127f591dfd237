/*
 * Tests a page's call or address against the declared patterns and lists. The window label is
 * checked before the command, so a label matching no pattern is refused whatever it calls. An
 * empty list admits nothing.
 */
#include "kontext/opravneni.hpp"

#include "kontext/vzor.hpp"

#include <algorithm>

namespace zv {

CallPermission check_call_permission(const Capability& capability, std::string_view label, std::string_view command)
{
    bool window_ok = std::any_of(capability.windows.begin(), capability.windows.end(),
                                 [&](const std::string& p) { return matches_pattern(p, label); });
    if (!window_ok)
        return CallPermission::WindowNotAllowed;
    // The program's own commands are not on the list; only facility commands are.
    if (!command.starts_with("plugin:"))
        return CallPermission::Allowed;
    // The search relies on permissions being in ascending byte order; out of order, it can miss a
    // listed command. The whole text must be equal, "*" included.
    bool listed = std::binary_search(capability.permissions.begin(), capability.permissions.end(), command,
                                     [](std::string_view a, std::string_view b) { return a < b; });
    return listed ? CallPermission::Allowed : CallPermission::CommandNotAllowed;
}

bool scope_allows(const std::vector<std::string>& scope, std::string_view url)
{
    return std::any_of(scope.begin(), scope.end(), [&](const std::string& p) { return matches_pattern(p, url); });
}

} // namespace zv
