/*
 * Checks a slot that builds its value on the first get and hands the same object to later callers.
 * Concurrent callers wait for a running build instead of starting their own, and a build that
 * throws leaves the slot empty so that a later or waiting call can try again. peek gives a null
 * pointer until a build has succeeded.
 */
#include "boj/katalogy/jednou.hpp"
#include "podpora/start_gate.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zv {
namespace {

using namespace std::chrono_literals;

constexpr int callers = 8;

TEST(OnceSlot, ConcurrentFirstCallersShareOneBuild)
{
    OnceSlot<std::string> slot;
    std::atomic<int> builds{0};
    test::StartGate start(callers);
    std::vector<const std::string*> seen(callers);
    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            // Each thread writes only its own element, and the vector is read after the joins, so
            // seen needs no lock.
            seen[i] = &slot.get([&] {
                ++builds;
                // Keeps the build running while the other callers arrive.
                std::this_thread::sleep_for(50ms);
                return std::string("built");
            });
        });
    for (auto& t : threads)
        t.join();

    EXPECT_EQ(builds.load(), 1);
    for (const std::string* p : seen) {
        EXPECT_EQ(p, seen[0]);
        EXPECT_EQ(*p, "built");
    }
    EXPECT_EQ(slot.peek(), seen[0]);
    // A filled slot must not call the builder again; this one would throw if it ran.
    EXPECT_EQ(&slot.get([]() -> std::string { throw std::logic_error("built again"); }), seen[0]);
}

TEST(OnceSlot, ThrowingBuildLeavesItUnbuiltForTheNextCall)
{
    OnceSlot<int> slot;
    EXPECT_THROW(slot.get([]() -> int { throw std::runtime_error("first build fails"); }), std::runtime_error);
    EXPECT_EQ(slot.peek(), nullptr);
    EXPECT_EQ(slot.get([] { return 7; }), 7);
    EXPECT_EQ(slot.get([] { return 8; }), 7);
}

// The callers that wait while the first build fails do not hang and do not
// see its failure: one of them builds again and the rest share that table.
TEST(OnceSlot, WaitersRetryAfterAThrowingBuild)
{
    OnceSlot<int> slot;
    std::atomic<int> builds{0};
    std::atomic<int> failures{0};
    test::StartGate start(callers);
    std::vector<const int*> seen(callers, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            try {
                seen[i] = &slot.get([&] {
                    int n = ++builds;
                    std::this_thread::sleep_for(50ms);
                    // n is the number of this build: the first throws, and the second returns 2,
                    // which becomes the stored value.
                    if (n == 1)
                        throw std::runtime_error("first build fails");
                    return n;
                });
            } catch (const std::runtime_error&) {
                ++failures;
            }
        });
    for (auto& t : threads)
        t.join();

    // Only the caller whose own builder threw gets the exception. The other 7 share the result of
    // the second build.
    EXPECT_EQ(failures.load(), 1);
    EXPECT_EQ(builds.load(), 2);
    const int* built = slot.peek();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(*built, 2);
    int shared = 0;
    for (const int* p : seen)
        if (p) {
            EXPECT_EQ(p, built);
            ++shared;
        }
    EXPECT_EQ(shared, callers - 1);
}

} // namespace
} // namespace zv
