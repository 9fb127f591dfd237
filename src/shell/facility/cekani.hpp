#pragma once
// Threads for the calls that wait on the network. They do not take the
// shell's shared workers: a page's slow or hanging request would hold one
// for as long as it lasts and stall every other facility behind it.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

namespace zv::facility {

class WaitingCalls {
public:
    WaitingCalls() = default;
    WaitingCalls(const WaitingCalls&) = delete;
    WaitingCalls& operator=(const WaitingCalls&) = delete;
    // Waits for the running calls; the owner makes them end first.
    ~WaitingCalls()
    {
        std::unique_lock lock(m_mu);
        m_done.wait(lock, [&] { return m_running == 0; });
    }

    // False when no thread could be started (the caller answers the error).
    bool run(std::function<void()> task)
    {
        {
            std::lock_guard lock(m_mu);
            ++m_running;
        }
        try {
            std::thread([this, task = std::move(task)] {
                task();
                std::lock_guard lock(m_mu);
                --m_running;
                m_done.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            std::lock_guard lock(m_mu);
            --m_running;
            return false;
        }
        return true;
    }

private:
    std::mutex m_mu;
    std::condition_variable m_done;
    std::size_t m_running = 0;
};

} // namespace zv::facility
