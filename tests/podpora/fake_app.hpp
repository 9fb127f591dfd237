#pragma once
// An application handle for tests: no windows, a recording emitter.

#include "podpora/recording_emitter.hpp"
#include "prikazy/app_handle.hpp"

namespace zv::test {

class FakeApp : public AppHandle {
public:
    ~FakeApp() override { cut_emitter_handle(); }
    EventEmitter& emitter() override { return m_emitter; }
    RecordingEmitter& recorded() { return m_emitter; }

private:
    RecordingEmitter m_emitter;
};

} // namespace zv::test
