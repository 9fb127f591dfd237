#pragma once
// What a command body may reach of the running shell: windows, the tray,
// paths, the opener, the exit request, and the event emitter. The shell
// implements it; tests use a fake.

#include "spolecne/udalosti.hpp"

namespace zv {

class AppHandle {
public:
    virtual ~AppHandle() = default;
    virtual EventEmitter& emitter() = 0;
};

} // namespace zv
