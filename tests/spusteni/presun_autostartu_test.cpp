/*
 * Checks the move of an autostart entry to a scheduled task with every outside step replaced by a
 * lambda. The lambdas that change something log their call, so a row fixes not only the verdict
 * but also which steps ran and in what order: the task first, the old entry after it.
 */
#include "spusteni/presun_autostartu.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zv {
namespace {

struct Case {
    const char* name;
    // A Result, so that a row can also carry a failed read, which must lead to no change.
    Result<bool> enabled;
    bool elevated;
    std::optional<std::string> task_error;
    std::vector<std::string> expected_calls;
    // True once the task is made, even though the disable step below fails in each run.
    bool moved;
};

TEST(AutostartEntryMove, MovesOnlyAnEnabledEntryAndOnlyOnceTheTaskExists)
{
    const Case cases[] = {
        {"enabled, elevated, task made", true, true, std::nullopt, {"task on", "disable"}, true},
        {"enabled, elevated, task refused", true, true, std::string("Přístup byl odepřen."), {"task on"}, false},
        {"enabled, not elevated", true, false, std::nullopt, {}, false},
        {"not enabled", false, true, std::nullopt, {}, false},
        {"registry unreadable", Error::from_literal(ErrorKind::Os, "access denied"), true, std::nullopt, {}, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> calls;
        AutostartEntryMove steps;
        steps.entry_enabled = [&] { return c.enabled; };
        steps.is_elevated = [&] { return c.elevated; };
        steps.set_task = [&](bool on) {
            calls.push_back(on ? "task on" : "task off");
            return c.task_error;
        };
        steps.disable_entry = [&]() -> Result<void> {
            calls.push_back("disable");
            // A failed disable is ignored: the task already exists.
            return Error::from_literal(ErrorKind::Os, "cannot delete");
        };
        EXPECT_EQ(move_autostart_entry_to_task(steps), c.moved) << c.name;
        EXPECT_EQ(calls, c.expected_calls) << c.name;
    }
}

} // namespace
} // namespace zv
