/*
 * Checks how a capture is told to stop and what happens at program exit. stop_capture sets the
 * flag held in a locked slot. handle_app_exit sets it too, sleeps through the fake system until
 * the running flag clears or two seconds pass, and then runs the rule deletion only when elevated.
 */
#include "boj/zachyt/capture_stop.hpp"

#include "podpora/fake_capture_system.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zv {
namespace {

using namespace std::chrono_literals;
using test::FakeCaptureSystem;

TEST(StopCapture, SetsTheSlotsFlagAndAPoisonedSlotSetsNothing)
{
    auto flag = std::make_shared<std::atomic<bool>>(false);
    Locked<StopFlag> slot(flag);
    stop_capture(slot);
    EXPECT_TRUE(flag->load());
    stop_capture(slot); // already set: nothing changes
    EXPECT_TRUE(flag->load());

    auto other = std::make_shared<std::atomic<bool>>(false);
    Locked<StopFlag> poisoned(other);
    // The exception leaves with() and poisons the slot; from then on stop_capture leaves the flag
    // alone and does not throw.
    EXPECT_THROW(poisoned.with([](StopFlag&) { throw std::runtime_error("failed inside"); }), std::runtime_error);
    stop_capture(poisoned);
    EXPECT_FALSE(other->load());
}

TEST(AppExit, WaitsForTheRunningFlagAtMostTwoSecondsThenDeletesTheRuleWhenElevated)
{
    struct Case {
        const char* what;
        bool running;
        std::optional<std::chrono::milliseconds> cleared_at; // when the processing thread ends
        bool elevated;
        std::chrono::milliseconds waited;
        std::size_t tool_runs;
    };
    const Case cases[] = {
        {"no capture ever ran", false, std::nullopt, true, 0ms, 1},
        {"the capture winds down in time", true, 300ms, true, 300ms, 1},
        {"the capture does not end", true, std::nullopt, true, 2000ms, 1},
        {"not elevated", true, 100ms, false, 100ms, 0},
    };
    for (const auto& c : cases) {
        FakeCaptureSystem system;
        system.elevated = c.elevated;
        auto flag = std::make_shared<std::atomic<bool>>(false);
        Locked<StopFlag> slot(flag);
        std::atomic<bool> running{c.running};
        // Plays the processing thread: the running flag clears at the first sleep that ends at or
        // after cleared_at. The waits are compared exactly, so the exit's sleep steps must land on
        // 100 and 300 ms.
        system.after_sleep = [&](std::chrono::milliseconds now) {
            if (c.cleared_at && now >= *c.cleared_at)
                running.store(false);
        };
        handle_app_exit(slot, running, system);
        EXPECT_TRUE(flag->load()) << c.what;
        EXPECT_EQ(system.elapsed(), c.waited) << c.what;
        auto runs = system.tool_runs();
        ASSERT_EQ(runs.size(), c.tool_runs) << c.what;
        if (!runs.empty()) {
            EXPECT_EQ(runs[0][2], "delete") << c.what;
        }
    }
}

} // namespace
} // namespace zv
