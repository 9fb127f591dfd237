#pragma once
// A processing clock that plays a script: each packet arrives at its given
// instant, waits in between pass at once, and at `end_ms` the run's stop
// flag is set. Lets a test run the processing loop on its own thread,
// deterministically.

#include "boj/zpracovani/meter_clock.hpp"
#include "boj/zachyt/capture_system.hpp"

#include <deque>
#include <functional>

namespace zv::test {

struct ScriptedPacket {
    std::uint64_t arrival_ms = 0;
    CapturedPacket packet;
};

class ScriptedClock : public ProcessingClock {
public:
    ScriptedClock(std::uint64_t start_ms, std::deque<ScriptedPacket> script, std::uint64_t end_ms, StopFlag stop,
                  PacketSender sender)
        : m_now(start_ms), m_script(std::move(script)), m_end(end_ms), m_stop(std::move(stop)),
          m_sender(std::move(sender))
    {
    }

    std::uint64_t now_ms() override { return m_now; }

    ReceivedSlab receive(PacketReceiver& receiver, std::uint64_t deadline_ms) override
    {
        if (!m_script.empty() && std::max(m_now, m_script.front().arrival_ms) <= deadline_ms) {
            m_now = std::max(m_now, m_script.front().arrival_ms);
            (void)m_sender.try_send(m_script.front().packet);
            m_script.pop_front();
            if (on_packet)
                on_packet(m_now);
            return receiver.receive_for(std::chrono::seconds(5));
        }
        std::uint64_t until = m_script.empty() ? deadline_ms : std::min(deadline_ms, m_script.front().arrival_ms);
        m_now = std::min(until, std::max(m_now, m_end));
        if (m_now >= m_end)
            m_stop->store(true);
        return {};
    }

    std::function<void(std::uint64_t)> on_packet;

private:
    std::uint64_t m_now;
    std::deque<ScriptedPacket> m_script;
    std::uint64_t m_end;
    StopFlag m_stop;
    PacketSender m_sender;
};

} // namespace zv::test
