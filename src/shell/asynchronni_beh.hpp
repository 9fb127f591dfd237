#pragma once
// The asynchronous run time of the shell's asynchronous commands: a few
// worker threads and a queue. Nobody waits for a task; the run time's end
// waits for the tasks already queued.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zv {

class AsyncRuntime {
public:
    explicit AsyncRuntime(std::size_t workers = 2);
    ~AsyncRuntime();
    AsyncRuntime(const AsyncRuntime&) = delete;
    AsyncRuntime& operator=(const AsyncRuntime&) = delete;

    // Any thread. A task that throws ends only itself.
    void spawn(std::function<void()> task);

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

} // namespace zv
