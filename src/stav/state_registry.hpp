#pragma once
// The shell's managed states: one value per type, registered once at setup and
// kept for the program's life. Commands reach them through the dispatcher.

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace zv {

class StateRegistry {
public:
    // Registers `value` under its type; a type already registered keeps its
    // first value (states are never replaced) and the call answers false.
    template <typename T>
    bool manage(std::shared_ptr<T> value)
    {
        std::lock_guard guard(m_mutex);
        return m_states.emplace(std::type_index(typeid(T)), std::shared_ptr<void>(std::move(value))).second;
    }

    // The registered value, or null when none was registered.
    template <typename T>
    T* get() const
    {
        std::lock_guard guard(m_mutex);
        auto it = m_states.find(std::type_index(typeid(T)));
        return it == m_states.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // A shared reference for a thread that may outlive the call it started from.
    template <typename T>
    std::shared_ptr<T> get_shared() const
    {
        std::lock_guard guard(m_mutex);
        auto it = m_states.find(std::type_index(typeid(T)));
        return it == m_states.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::type_index, std::shared_ptr<void>> m_states;
};

} // namespace zv
