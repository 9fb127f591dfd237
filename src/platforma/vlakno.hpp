#pragma once
// Threads the standard library cannot start for us: detached ones whose start
// failure comes back as a value, and ones with a stack size of our choosing.

#include "spolecne/vysledek.hpp"

#include <cstddef>
#include <functional>

namespace zv {

using ThreadBody = std::function<void()>;

// Starts `body` on a new detached thread. On failure `body` is destroyed
// before this returns, together with whatever it owns.
Result<void> start_detached_thread(ThreadBody body);

} // namespace zv

namespace zv::platforma {

enum class ThreadEnd {
    Completed,
    Failed, // the body ended abnormally (an exception left it)
};

// Runs `body` on a new thread with a stack of `stack_bytes` and waits for it.
// An error only when the thread cannot be created.
Result<ThreadEnd> run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> body);

// The stack size of the calling thread, 0 when the system does not say.
std::size_t current_thread_stack_size();

} // namespace zv::platforma
