#pragma once
// Ending a capture from outside its threads: the stop request, and the
// program's exit with its short wait and the firewall clean-up.

#include "boj/zachyt/capture_system.hpp"
#include "spolecne/zamek.hpp"

#include <atomic>
#include <chrono>

namespace zv {

inline constexpr std::chrono::milliseconds exit_wait_limit{2000};
inline constexpr std::chrono::milliseconds exit_wait_step{20};

// Sets the flag that the slot holds; a poisoned slot sets nothing.
void stop_capture(Locked<StopFlag>& stop_slot);

// What the program does when its event loop is about to exit: stop the
// capture, wait at most 2 s (in 20 ms steps) for the processing thread to
// clear the running flag, then, when elevated, delete the firewall rule
// whether or not a capture ever ran.
void handle_app_exit(Locked<StopFlag>& stop_slot, const std::atomic<bool>& running, CaptureSystem& system);
void handle_app_exit(Locked<StopFlag>& stop_slot, const std::atomic<bool>& running);

} // namespace zv
