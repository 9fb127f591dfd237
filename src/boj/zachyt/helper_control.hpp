#pragma once
// What the program writes to the capture helper, one line each: "start
// vlastni" or "start npcap" once, then "stop". Closing the helper's input
// counts as "stop".

#include <optional>
#include <string>
#include <string_view>

namespace zv {

inline constexpr std::size_t helper_control_line_limit = 64;

struct HelperControl {
    enum class Kind { Start, Stop };
    Kind kind = Kind::Stop;
    std::string source; // "vlastni" or "npcap" for Start
};

// One line without its newline; nullopt for anything else.
std::optional<HelperControl> parse_helper_control(std::string_view line);

std::string helper_start_line(std::string_view source);
inline constexpr std::string_view helper_stop_line = "stop\n";

} // namespace zv
