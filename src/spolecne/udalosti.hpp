#pragma once
// Events to the pages: a name and one compact JSON payload, delivered to every
// window. The shell's emitter only queues to the main loop and never waits;
// tests and tools record or print instead.

#include <string>
#include <string_view>

namespace zv {

class EventEmitter {
public:
    virtual ~EventEmitter() = default;
    // A delivery that fails is dropped without retry, so there is nothing to report.
    virtual void emit(std::string_view event, std::string json_payload) = 0;
};

} // namespace zv
