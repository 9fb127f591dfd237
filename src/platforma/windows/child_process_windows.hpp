#pragma once
// Running a console tool without a console window and collecting what it
// writes, for the Windows side of the platform layer.

#include "platforma/firewall.hpp"
#include "spolecne/vysledek.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::windows {

// One argument quoted so that the C runtime's parser of the child gives it
// back unchanged (blanks, quotes and backslashes before quotes).
std::wstring quote_argument(std::wstring_view argument);
// The program followed by every argument, each quoted as needed.
std::wstring command_line(std::wstring_view program, const std::vector<std::wstring>& arguments);

// "<name>.exe" in the folders of PATH, in their order. Relative entries and
// the current folder are never searched, so a file dropped in the working
// folder cannot stand in for a system tool.
std::optional<std::wstring> find_on_search_path(std::wstring_view name);

// Starts `program` (a full path) with the arguments and no console window,
// drains its standard output and standard error at once and
// waits for its end.
Result<CommandOutput> run_captured(const std::wstring& program, const std::vector<std::wstring>& arguments);

} // namespace zv::windows
