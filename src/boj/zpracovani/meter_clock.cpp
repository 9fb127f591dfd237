/*
 * Supplies the monotonic and system clocks and derives the meter's time from them. MeterClock
 * keeps the last packet's arrival and the highest time shown, while the caller owns the base and
 * passes it in. Call start first, then packet for arrivals and now for readings; instants must
 * come from one monotonic clock.
 */
#include "boj/zpracovani/meter_clock.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

namespace zv {

namespace {

class SteadyProcessingClock final : public ProcessingClock {
public:
    std::uint64_t now_ms() override
    {
        auto since = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    }

    ReceivedSlab receive(PacketReceiver& receiver, std::uint64_t deadline_ms) override
    {
        using namespace std::chrono;
        constexpr auto max_ms = static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::duration::max()).count());
        // A deadline at or past the clock's range becomes its last time point; converting it to
        // the clock's finer ticks would overflow.
        if (deadline_ms >= max_ms)
            return receiver.receive_until(steady_clock::time_point::max());
        return receiver.receive_until(steady_clock::time_point(duration_cast<steady_clock::duration>(
            milliseconds(static_cast<milliseconds::rep>(deadline_ms)))));
    }
};

} // namespace

std::shared_ptr<ProcessingClock> steady_processing_clock() { return std::make_shared<SteadyProcessingClock>(); }

std::uint64_t wall_clock_ms()
{
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

void MeterClock::start(std::uint64_t base_ms, std::uint64_t instant_ms)
{
    m_last_packet_instant = instant_ms;
    m_last_now = base_ms;
}

void MeterClock::packet(std::uint64_t& base_ms, std::uint64_t capture_ms, std::uint64_t instant_ms)
{
    // Keep what the clock has shown: a late capture time must not pull now back.
    std::uint64_t shown = now(base_ms, instant_ms);
    // With base 1000, arrival 50 and a reading of 1030 at instant 80, a packet captured at 1010
    // sets base 1010, yet now stays 1030 until instant 100. The reading above must come before
    // these overwrites.
    base_ms = std::max(base_ms, capture_ms);
    m_last_packet_instant = instant_ms;
    m_last_now = std::max(m_last_now, shown);
}

std::uint64_t MeterClock::now(std::uint64_t base_ms, std::uint64_t instant_ms)
{
    // An instant before the last arrival counts as no elapsed time, since the unsigned difference
    // would wrap to a huge value.
    std::uint64_t elapsed = instant_ms > m_last_packet_instant ? instant_ms - m_last_packet_instant : 0;
    std::uint64_t computed = base_ms > std::numeric_limits<std::uint64_t>::max() - elapsed
                               ? std::numeric_limits<std::uint64_t>::max()
                               : base_ms + elapsed;
    m_last_now = std::max(m_last_now, computed);
    return m_last_now;
}

} // namespace zv
