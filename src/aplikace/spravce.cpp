#include "aplikace/spravce.hpp"

#include "platforma/proces.hpp"

namespace zv {

std::string relaunch_parameter_text(std::span<const std::string> args)
{
    std::string out;
    bool first = true;
    for (const auto& a : args) {
        if (!first)
            out += ' ';
        first = false;
        if (a.empty() || a.find(' ') != std::string::npos)
            out += '"' + a + '"';
        else
            out += a;
    }
    return out;
}

std::optional<std::string> relaunch_elevated(const std::vector<std::string>& args)
{
    auto exe = platforma::current_executable();
    if (!exe) {
        std::string detail = exe.error().display();
        return detail.empty() ? std::string("kod:interni") : "kod:interni|" + detail;
    }
    // Linux hands the list to the new process as it is, so no quoting is needed here.
    if (!platforma::relaunch_with_capture_rights(args))
        return std::string("kod:cteni_spravce");
    return std::nullopt;
}

} // namespace zv
