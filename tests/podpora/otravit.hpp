#pragma once
// Poisons a lock the way production code would: an operation that fails
// while holding it.

#include "spolecne/zamek.hpp"

#include <stdexcept>

namespace zv::test {

template <typename T>
void poison(Locked<T>& lock)
{
    try {
        lock.with_even_if_poisoned([](T&) -> void { throw std::runtime_error("failed while locked"); });
    } catch (const std::runtime_error&) {
    }
}

} // namespace zv::test
