#pragma once
// The relaunch that asks for the capture rights.

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zv {

// The arguments as one parameter text for a launcher that takes a single
// string (the Windows form): an empty argument or one with a space goes
// between double quotes, unescaped; the pieces are joined by one space.
std::string relaunch_parameter_text(std::span<const std::string> args);

// Starts the program's own executable with capture rights and `args`; does
// not end this process. nullopt on success, else "kod:cteni_spravce" when the
// rights were refused or "kod:interni|<detail>" when the executable is unknown.
std::optional<std::string> relaunch_elevated(const std::vector<std::string>& args);

} // namespace zv
