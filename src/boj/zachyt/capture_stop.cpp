/*
 * Raises the shared stop flag from outside the capture threads and, at exit, gives them a bounded
 * time to finish before the firewall rule is removed.
 */
#include "boj/zachyt/capture_stop.hpp"

#include "boj/zachyt/firewall_rule.hpp"

namespace zv {

void stop_capture(Locked<StopFlag>& stop_slot)
{
    stop_slot.with([](StopFlag& flag) {
        if (flag)
            flag->store(true);
    });
}

void handle_app_exit(Locked<StopFlag>& stop_slot, const std::atomic<bool>& running, CaptureSystem& system)
{
    stop_capture(stop_slot);
    const auto deadline = system.now() + exit_wait_limit;
    while (running.load()) {
        if (system.now() >= deadline)
            break;
        system.sleep_for(exit_wait_step);
    }
    // Also runs when the wait timed out, so a hung thread does not leave the rule behind.
    if (system.is_elevated())
        delete_firewall_rule(system);
}

void handle_app_exit(Locked<StopFlag>& stop_slot, const std::atomic<bool>& running)
{
    handle_app_exit(stop_slot, running, os_capture_system());
}

} // namespace zv
