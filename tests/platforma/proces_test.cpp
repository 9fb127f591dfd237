/*
 * Times wait_for_process against real forked children and checks that current_executable names
 * this test program.
 */
#include "platforma/proces.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace zv::platforma {
namespace {

// The child is reaped only in the destructor, so its pid cannot be reused before then and the kill
// reaches no other process. It leaves through _exit, which skips the exit handlers copied from the
// test program.
class Child {
public:
    explicit Child(int sleep_ms)
    {
        m_pid = ::fork();
        if (m_pid == 0) {
            ::usleep(static_cast<useconds_t>(sleep_ms) * 1000);
            ::_exit(0);
        }
    }
    ~Child()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    std::uint32_t pid() const { return static_cast<std::uint32_t>(m_pid); }

private:
    pid_t m_pid;
};

using Clock = std::chrono::steady_clock;

TEST(WaitForProcess, ReturnsWhenTheProcessEndsNotAtTheLimit)
{
    Child child(300);
    ASSERT_GT(child.pid(), 0u);
    auto start = Clock::now();
    auto r = wait_for_process(child.pid(), std::chrono::milliseconds(10000));
    auto took = Clock::now() - start;
    ASSERT_TRUE(r.ok()) << r.error().display();
    // The ended child is still an unreaped zombie here, and that has to count as Ended.
    EXPECT_EQ(r.value(), WaitOutcome::Ended);
    // Below the 300 ms sleep, because the clock starts a little after the fork.
    EXPECT_GE(took, std::chrono::milliseconds(250));
    EXPECT_LT(took, std::chrono::milliseconds(5000));
}

TEST(WaitForProcess, StopsAtTheLimitWhileTheProcessRuns)
{
    Child child(20000);
    auto r = wait_for_process(child.pid(), std::chrono::milliseconds(200));
    ASSERT_TRUE(r.ok()) << r.error().display();
    EXPECT_EQ(r.value(), WaitOutcome::TimedOut);
}

// As a signed pid, 0 and 4294967295 become 0 and -1, which kill and waitpid take for groups of
// processes; the middle value lies above Linux's highest pid.
TEST(WaitForProcess, NoSuchProcessIsAnError)
{
    EXPECT_FALSE(wait_for_process(0, std::chrono::milliseconds(10)).ok());
    EXPECT_FALSE(wait_for_process(0x7ffffff0u, std::chrono::milliseconds(10)).ok());
    EXPECT_FALSE(wait_for_process(4294967295u, std::chrono::milliseconds(10)).ok());
}

TEST(CurrentExecutable, IsThisTestProgram)
{
    auto exe = current_executable();
    ASSERT_TRUE(exe.ok());
    EXPECT_TRUE(exe.value().is_absolute());
    EXPECT_NE(exe.value().filename().string().find("proces_test"), std::string::npos);
}

} // namespace
} // namespace zv::platforma
