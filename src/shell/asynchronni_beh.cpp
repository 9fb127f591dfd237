/*
 * Runs queued tasks on a fixed set of threads that share one queue, one mutex and a stop flag.
 */
#include "shell/asynchronni_beh.hpp"

namespace zv {

AsyncRuntime::AsyncRuntime(std::size_t workers)
{
    // Without a worker, queued tasks would never run.
    if (workers == 0)
        workers = 1;
    for (std::size_t i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { work(); });
}

AsyncRuntime::~AsyncRuntime()
{
    {
        // Set under the lock so that a worker about to sleep cannot miss it.
        std::lock_guard guard(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& t : m_workers)
        t.join();
}

void AsyncRuntime::spawn(std::function<void()> task)
{
    {
        std::lock_guard guard(m_mutex);
        m_queue.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void AsyncRuntime::work()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Empty here means stopping; while tasks remain, workers keep taking them.
            if (m_queue.empty())
                return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // An exception leaving a thread would end the program.
        try {
            task();
        } catch (...) {
            // The command's own answer path reports its failures; the worker carries on.
        }
    }
}

} // namespace zv
