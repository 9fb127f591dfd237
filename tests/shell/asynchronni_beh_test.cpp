/*
 * Checks that AsyncRuntime runs its tasks on other threads, that spawn returns at once, and that a
 * task's exception stays contained.
 */
#include "shell/asynchronni_beh.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>

namespace zv {
namespace {

TEST(AsyncRuntime, RunsTasksOffTheCallingThreadWithoutWaiting)
{
    AsyncRuntime runtime(2);
    std::promise<void> release;
    auto gate = release.get_future().share();
    std::promise<std::thread::id> ran_on;
    runtime.spawn([&, gate] {
        gate.wait();
        ran_on.set_value(std::this_thread::get_id());
    });
    // spawn returned while the task is still blocked: nobody waits for it.
    release.set_value();
    EXPECT_NE(ran_on.get_future().get(), std::this_thread::get_id());
}

TEST(AsyncRuntime, AThrowingTaskDoesNotStopTheOthersAndTheEndWaitsForQueuedTasks)
{
    std::atomic<int> done{0};
    {
        // The inner block destroys the runtime before done is read, so its destructor must let all
        // 50 queued tasks finish, even after the first one threw.
        AsyncRuntime runtime(1);
        runtime.spawn([] { throw std::runtime_error("body failed"); });
        for (int i = 0; i < 50; ++i)
            runtime.spawn([&] { ++done; });
    }
    EXPECT_EQ(done.load(), 50);
}

} // namespace
} // namespace zv
