#pragma once
// Who may call what: the window label decides whether a page may call at all,
// and a shell facility's command must be on the permission list.

#include "kontext/kontext.hpp"

#include <string_view>

namespace zv {

enum class CallPermission {
    Allowed,
    WindowNotAllowed, // the label matches no window of the capability
    CommandNotAllowed, // a facility command that is not on the list
};

CallPermission check_call_permission(const Capability& capability, std::string_view label, std::string_view command);

// The address patterns of the HTTP client's and the opener's scopes.
bool scope_allows(const std::vector<std::string>& scope, std::string_view url);

} // namespace zv
