#pragma once
// Time for the processing thread: a monotonic clock in milliseconds with the
// wait for the next packet on that same clock, so that tests and the replay
// tool can drive ticks and time-outs; and the meter clock built on it.

#include "boj/zachyt/packet_channel.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace zv {

class ProcessingClock {
public:
    virtual ~ProcessingClock() = default;
    virtual std::uint64_t now_ms() = 0;
    // Waits for a packet until `deadline_ms` on this clock.
    virtual ReceivedSlab receive(PacketReceiver& receiver, std::uint64_t deadline_ms) = 0;
    // After each tick: whether waiting without packets could still change
    // anything. A clock that plays time faster may then skip to its next packet.
    virtual void settled(bool) {}
};

// The system's steady clock.
std::shared_ptr<ProcessingClock> steady_processing_clock();

// ms since 1970 from the system clock; 0 before 1970.
std::uint64_t wall_clock_ms();

// The meter's now: the highest capture ms of any IPv4/TCP packet plus the
// monotonic time since such a packet arrived. Packets that are not IPv4/TCP
// neither move the base nor restart the elapsed time, so a stream of them
// cannot freeze the clock; and now never goes backwards.
class MeterClock {
public:
    // A resumed state brings its base along.
    void start(std::uint64_t base_ms, std::uint64_t instant_ms);
    // An IPv4/TCP packet captured at `capture_ms` arrived at `instant_ms`.
    void packet(std::uint64_t& base_ms, std::uint64_t capture_ms, std::uint64_t instant_ms);
    std::uint64_t now(std::uint64_t base_ms, std::uint64_t instant_ms);

private:
    std::uint64_t m_last_packet_instant = 0;
    std::uint64_t m_last_now = 0;
};

} // namespace zv
