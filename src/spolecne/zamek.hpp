#pragma once
// A value behind its own mutex, with a poisoned mark: when an operation throws
// while holding the lock, the value may be half-changed, so the mark is set
// for good and callers decide (per their own rules) whether to skip, answer
// null or read anyway.

#include <atomic>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace zv {

template <typename T>
class Locked {
public:
    Locked() = default;
    explicit Locked(T initial) : m_value(std::move(initial)) {}
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    bool is_poisoned() const { return m_poisoned.load(std::memory_order_acquire); }

    // Runs f(value) under the lock unless the lock is poisoned. Answers what f
    // answers (nullopt when skipped); a void f gives bool "ran".
    template <typename F>
    auto with(F&& f)
    {
        using R = std::invoke_result_t<F, T&>;
        std::lock_guard guard(m_mutex);
        if constexpr (std::is_void_v<R>) {
            if (is_poisoned())
                return false;
            run(std::forward<F>(f));
            return true;
        } else {
            if (is_poisoned())
                return std::optional<R>{};
            return std::optional<R>{run(std::forward<F>(f))};
        }
    }

    // Runs f(value) under the lock whether or not it is poisoned.
    template <typename F>
    decltype(auto) with_even_if_poisoned(F&& f)
    {
        std::lock_guard guard(m_mutex);
        return run(std::forward<F>(f));
    }

    // A copy of the value, or nullopt when poisoned.
    std::optional<T> copy()
    {
        return with([](T& v) { return v; });
    }

    // Replaces the value unless poisoned; answers whether it was stored.
    bool store(T value)
    {
        return with([&](T& v) { v = std::move(value); });
    }

private:
    template <typename F>
    decltype(auto) run(F&& f)
    {
        try {
            return std::forward<F>(f)(m_value);
        } catch (...) {
            m_poisoned.store(true, std::memory_order_release);
            throw;
        }
    }

    std::mutex m_mutex;
    std::atomic<bool> m_poisoned{false};
    T m_value{};
};

} // namespace zv
