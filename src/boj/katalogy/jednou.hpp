#pragma once
// A process-wide table built on first use. The first caller builds it on its
// own thread while concurrent first callers wait; a build that throws leaves
// the slot unbuilt, so the next caller builds again. Once built, the table is
// handed out by one atomic load, without a lock. The slot frees the table
// when it is destroyed, so a process-wide slot must never be destroyed
// (see the accessors): threads may still hold references while the process exits.
//
// std::call_once promises the same retry after an exception, but libstdc++
// builds it on pthread_once, and on some targets a throwing callable leaves
// the flag marked as running so that later callers hang; a mutex and an
// atomic pointer give the same rules without that dependence.

#include <atomic>
#include <mutex>
#include <utility>

namespace zv {

template <typename T>
class OnceSlot {
public:
    constexpr OnceSlot() = default;
    OnceSlot(const OnceSlot&) = delete;
    OnceSlot& operator=(const OnceSlot&) = delete;
    ~OnceSlot() { delete m_ready.load(std::memory_order_acquire); }

    template <typename Build>
    const T& get(Build&& build)
    {
        if (const T* ready = m_ready.load(std::memory_order_acquire))
            return *ready;
        std::lock_guard guard(m_build);
        if (const T* ready = m_ready.load(std::memory_order_relaxed))
            return *ready;
        const T* built = new T(std::forward<Build>(build)());
        m_ready.store(built, std::memory_order_release);
        return *built;
    }

    // The table when it is built, else null; never builds.
    const T* peek() const { return m_ready.load(std::memory_order_acquire); }

private:
    std::atomic<const T*> m_ready{nullptr};
    std::mutex m_build;
};

} // namespace zv
