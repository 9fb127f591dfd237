#pragma once
// UTF-8 and the system's UTF-16, and the system's error texts, for the
// Windows side of the platform layer only.

#include "spolecne/vysledek.hpp"

#include <optional>
#include <string>
#include <string_view>

#include <windows.h>

namespace zv::windows {

std::wstring to_wide(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string to_utf8(std::wstring_view text);
// nullopt when the text holds an unpaired surrogate.
std::optional<std::string> to_utf8_strict(std::wstring_view text);

// FormatMessageW's text for a system error code, line ends trimmed; empty
// when the system has none.
std::string system_error_text(DWORD code);

// An Os error with the code and its system text.
Error os_error(DWORD code);
inline Error last_os_error() { return os_error(GetLastError()); }
// An Os error whose message names the failed step ("bind", "socket", ...).
inline Error step_error(std::string_view step, DWORD code) { return Error::from_os(static_cast<int>(code), step); }

} // namespace zv::windows
