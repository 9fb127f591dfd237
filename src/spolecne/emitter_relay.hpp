#pragma once
// An emitter that a worker thread may keep for as long as it likes: it
// forwards to its target until the target's owner cuts it, then drops events.
// The owner cuts it before the target goes away; no event is in flight after
// cut() returns.

#include "spolecne/udalosti.hpp"

#include <mutex>

namespace zv {

class EmitterRelay final : public EventEmitter {
public:
    explicit EmitterRelay(EventEmitter& target) : m_target(&target) {}

    void emit(std::string_view event, std::string json_payload) override
    {
        std::lock_guard guard(m_mutex);
        if (m_target)
            m_target->emit(event, std::move(json_payload));
    }

    void cut()
    {
        std::lock_guard guard(m_mutex);
        m_target = nullptr;
    }

private:
    std::mutex m_mutex;
    EventEmitter* m_target;
};

} // namespace zv
