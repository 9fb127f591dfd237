#pragma once
// Lets a set of test threads start at once. std::latch is not used: on the
// Windows build its wait (libstdc++'s atomic wait without a futex) can miss
// the last arrival and hang the program.

#include <condition_variable>
#include <mutex>

namespace zv::test {

class StartGate {
public:
    explicit StartGate(int expected) : m_left(expected) {}
    StartGate(const StartGate&) = delete;
    StartGate& operator=(const StartGate&) = delete;

    void arrive_and_wait()
    {
        std::unique_lock lock(m_mutex);
        if (--m_left <= 0) {
            m_open.notify_all();
            return;
        }
        m_open.wait(lock, [this] { return m_left <= 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_open;
    int m_left;
};

} // namespace zv::test
