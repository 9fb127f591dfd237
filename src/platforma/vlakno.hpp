#pragma once
// Detached threads whose start failure comes back as a value instead of an
// exception, so a caller can clean up and answer.

#include "spolecne/vysledek.hpp"

#include <functional>

namespace zv {

using ThreadBody = std::function<void()>;

// Starts `body` on a new detached thread. On failure `body` is destroyed
// before this returns, together with whatever it owns.
Result<void> start_detached_thread(ThreadBody body);

} // namespace zv
