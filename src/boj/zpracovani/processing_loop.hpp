#pragma once
// One capture run's loop and tick over the meter state. Internal to the
// processing thread; the tests drive it through run_capture_consumer.

#include "boj/meter_state.hpp"
#include "boj/zpracovani/capture_consumer.hpp"
#include "boj/zpracovani/meter_clock.hpp"
#include "boj/zpracovani/recording.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zv {

inline constexpr std::uint64_t receive_wait_ms = 250;
inline constexpr std::uint64_t tick_interval_ms = 500;

class ProcessingLoop {
public:
    explicit ProcessingLoop(CaptureConsumerStart& start);
    // The loop with its start and its wind-down (the parking included). A
    // failure inside the loop still runs the wind-down; its reason is returned.
    std::optional<std::string> process_captured_packets();

private:
    void run_turns();
    void begin();
    void take_packet(const PacketView& packet, bool recording_on, std::uint64_t instant);
    void turn_requests();
    void wind_down();

    void tick(std::uint64_t instant);
    void tick_fight_timeouts(std::uint64_t now);
    void tick_pet_file();
    void tick_buffs(std::uint64_t now);
    void tick_equipment();
    void tick_pet_view();
    void tick_world();
    void tick_currencies();
    void tick_history(std::uint64_t instant, bool at_stop);
    void tick_status(std::uint64_t now);

    void emit(std::string_view event, std::string payload);
    void publish_recording_name(const std::string& name);

    CaptureConsumerStart& m_in;
    std::shared_ptr<MeterState> m_state;
    Recorder m_recorder;
    MeterClock m_clock;
    std::uint64_t m_last_tick = 0;
    bool m_fresh = false;
    std::vector<TimedMessageView> m_to_dispatch;
    // The last status record's size: the next one is about as large.
    std::size_t m_status_bytes = 0;
};

} // namespace zv
