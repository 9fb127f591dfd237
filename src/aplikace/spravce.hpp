#pragma once
// The step that asks for the capture rights.

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zv {

// The arguments as one parameter text for a launcher that takes a single
// string (the Windows form): an empty argument or one with a space goes
// between double quotes, unescaped; the pieces are joined by one space.
std::string relaunch_parameter_text(std::span<const std::string> args);

struct CaptureRightsStep {
    // nullopt when the rights were given, else "kod:cteni_spravce" (or
    // "kod:cteni_spravce|<why>" where the system says why) or
    // "kod:interni|<detail>" when the executable is unknown.
    std::optional<std::string> failure;
    // The failure in words for the user (the detail, or the code's meaning).
    std::string reason;
    // A copy with the rights was started (Windows) and this one should end;
    // false when this process itself can now capture (Linux: its helper can).
    bool relaunched = false;
};

// Asks for the capture rights: Windows starts the program's own executable
// as an administrator with `args`, Linux gives them to the capture helper.
// Never ends this process.
CaptureRightsStep obtain_capture_rights(const std::vector<std::string>& args);

} // namespace zv
