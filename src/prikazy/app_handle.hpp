#pragma once
// What a command body may reach of the running shell: windows, the tray,
// paths, the opener, the exit request, and the event emitter. The shell
// implements it; tests use a fake.

#include "spolecne/emitter_relay.hpp"
#include "spolecne/udalosti.hpp"

#include <memory>
#include <mutex>

namespace zv {

class AppHandle {
public:
    virtual ~AppHandle() { cut_emitter_handle(); }
    virtual EventEmitter& emitter() = 0;

    // For threads that may outlive the handle: forwards to emitter() until the
    // handle is cut, then drops the events.
    std::shared_ptr<EventEmitter> emitter_handle()
    {
        std::lock_guard guard(m_relay_mutex);
        if (!m_relay)
            m_relay = std::make_shared<EmitterRelay>(emitter());
        return m_relay;
    }

protected:
    // An implementation calls this first in its destructor, before its
    // emitter goes away.
    void cut_emitter_handle()
    {
        std::lock_guard guard(m_relay_mutex);
        if (m_relay)
            m_relay->cut();
    }

private:
    std::mutex m_relay_mutex;
    std::shared_ptr<EmitterRelay> m_relay;
};

} // namespace zv
