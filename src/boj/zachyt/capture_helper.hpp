#pragma once
// The body of `zv-zachyt`: restrict itself, take one "start" line, run that
// capture source of the program on its own channel and stream the packets to
// standard output until "stop", the end of its input or its parent's end.

#include <cstddef>
#include <string_view>

namespace zv {

inline constexpr int helper_exit_ended = 0;
inline constexpr int helper_exit_start_failed = 1; // the "failed" record said why
inline constexpr int helper_exit_refused = 2;      // arguments or a control line outside the contract
inline constexpr int helper_exit_no_rights = 3;    // no cap_net_raw
inline constexpr int helper_exit_restrict_failed = 4;

inline constexpr std::string_view helper_no_rights_text =
    "zv-zachyt: no capture rights: this file lacks the cap_net_raw capability "
    "(as root: setcap cap_net_raw+ep <this file>)";
inline constexpr std::string_view helper_arguments_text =
    "zv-zachyt: takes no arguments; zv-app starts it and talks to it through its standard input and output";
inline constexpr std::string_view helper_control_text =
    "zv-zachyt: refused control line; expected \"start vlastni\", \"start npcap\" or \"stop\"";

// Bytes gathered before one write to the pipe.
inline constexpr std::size_t helper_write_batch_bytes = 256 * 1024;

int run_capture_helper(int argc);

} // namespace zv
