/*
 * Checks that a body runs on a thread with at least the asked stack, and that an exception in it
 * becomes a result for the caller.
 */
#include "platforma/vlakno.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zv::platforma {
namespace {

// Deep enough to overflow a small stack, well within 8 MiB.
int deep(int n)
{
    // volatile keeps the buffer in each frame, so 4000 levels take about 4 MB.
    volatile char pad[1024];
    pad[0] = static_cast<char>(n);
    // The bottom level returns 0 and each level above adds one, so deep(4000) is 4000.
    return n == 0 ? pad[0] : deep(n - 1) + 1;
}

TEST(ThreadWithStack, RunsTheBodyOnTheRequestedStack)
{
    std::size_t seen = 0;
    int depth = 0;
    auto r = run_on_thread_with_stack(8 * 1024 * 1024, [&] {
        seen = current_thread_stack_size();
        depth = deep(4000);
    });
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), ThreadEnd::Completed);
    EXPECT_GE(seen, std::size_t{8 * 1024 * 1024});
    EXPECT_EQ(depth, 4000);
}

TEST(ThreadWithStack, AnExceptionIsAnAbnormalEnd)
{
    auto r = run_on_thread_with_stack(8 * 1024 * 1024, [] { throw std::bad_alloc(); });
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), ThreadEnd::Failed);
}

} // namespace
} // namespace zv::platforma
