#pragma once
// The Task Scheduler definition of the logon task, as the bytes schtasks reads.

#include <optional>
#include <string>
#include <string_view>

namespace zv {

inline constexpr std::string_view k_task_name = "ZV App (spuštění s Windows)";
inline constexpr std::string_view k_task_arguments = "--skryte";

// "&", "<", ">" and the double quote as entities; the apostrophe stays.
std::string xml_escape(std::string_view text);

// "DOMAIN\user" when the domain is set and not empty, else the user alone.
std::string task_user(const std::optional<std::string>& domain, const std::optional<std::string>& user);

// The definition's text, lines ended by a line feed; the values are escaped here.
std::string task_definition(std::string_view user, std::string_view command, std::string_view arguments);

// A byte-order mark, then the text as UTF-16 little-endian; invalid UTF-8 becomes U+FFFD.
std::string utf16le_with_bom(std::string_view utf8);

} // namespace zv
