/*
 * Reads and writes the control lines exchanged with the helper. Parsing expects the line without
 * its newline, while helper_start_line adds it.
 */
#include "boj/zachyt/helper_control.hpp"

namespace zv {

std::optional<HelperControl> parse_helper_control(std::string_view line)
{
    if (line == "stop")
        return HelperControl{HelperControl::Kind::Stop, {}};
    for (std::string_view source : {"vlastni", "npcap"}) {
        // The match is exact: "start npcap" has 6 + 5 characters, and one trailing space makes it
        // refused.
        if (line.size() == 6 + source.size() && line.starts_with("start ") && line.substr(6) == source)
            return HelperControl{HelperControl::Kind::Start, std::string(source)};
    }
    return std::nullopt;
}

std::string helper_start_line(std::string_view source) { return "start " + std::string(source) + "\n"; }

} // namespace zv
