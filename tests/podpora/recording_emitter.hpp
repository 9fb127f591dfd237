/*
 * Each emit appends a copy of the event under a mutex, and events() returns a copy of the list
 * taken under the same mutex, so a test can inspect its snapshot while another thread keeps
 * emitting.
 */
#pragma once
// An emitter that keeps what it was given, for tests.

#include "spolecne/udalosti.hpp"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {

class RecordingEmitter : public EventEmitter {
public:
    struct Event {
        std::string name;
        std::string payload;
    };

    void emit(std::string_view event, std::string json_payload) override
    {
        std::lock_guard g(m_mutex);
        m_events.push_back({std::string(event), std::move(json_payload)});
    }

    std::vector<Event> events() const
    {
        std::lock_guard g(m_mutex);
        return m_events;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
};

} // namespace zv::test
