/*
 * Runs one capture from taking over or creating the meter state to parking it again. Each turn
 * waits briefly for a slab of packets, decodes and dispatches them, then applies switches and
 * requests and ticks when due. The state belongs to this loop between begin and wind_down; other
 * threads reach it through the shared flags and guarded values in m_in. Wind-down follows the
 * turns whether they ended normally or by an exception.
 */
#include "boj/zpracovani/processing_loop.hpp"

#include "boj/katalogy/catalog_lookups.hpp"
#include "boj/souboj/feature_switches.hpp"
#include "boj/souboj/tallies.hpp"
#include "boj/zpracovani/tick_hooks.hpp"
#include "boj/zpravy/dispatch.hpp"

#include <limits>

namespace zv {

// Keeps a reference to start, which must outlive the loop. The recorder's callback captures this,
// so the loop must stay at the same address.
ProcessingLoop::ProcessingLoop(CaptureConsumerStart& start)
    : m_in(start)
    , m_recorder(RecordingSettings{start.recordings_folder, wall_clock_ms,
                                   [this](const std::string& name) { publish_recording_name(name); }})
{
}

void ProcessingLoop::begin()
{
    // Exchanged for an empty pointer under the guard, so a parked state is taken over by one run.
    auto parked = m_in.parked_meter_state->with([](std::shared_ptr<MeterState>& p) { return std::exchange(p, {}); });
    if (parked && *parked) {
        m_state = std::move(*parked);
        // Connection tracking and byte counts belong to the previous run; the rest of the state
        // carries on.
        m_state->processing.path.reset();
        m_state->processing.byte_counters.clear();
    } else {
        m_state = std::make_shared<MeterState>();
        m_fresh = true;
    }
    // Set for resumed states too; the catalog object is static, so the pointer stays valid while
    // the state is parked.
    m_state->fight.catalogs = &compiled_catalog_lookups();

    m_in.effective_switches->with([&](Funkce& f) { apply_feature_switches(*m_state, f); });

    // A resumed state skips the files, so loading cannot touch what it already holds.
    if (m_fresh) {
        tick_hooks::load_pet_file(*m_state, m_in.history_file);
        tick_hooks::load_buff_files(*m_state, m_in.history_file);
        tick_hooks::load_world_file(*m_state, m_in.history_file);
        tick_hooks::load_currency_file(*m_state, m_in.history_file);
    }

    std::uint64_t instant = m_in.clock->now_ms();
    // Counts as the last tick, so the first regular one waits a full interval.
    m_last_tick = instant;
    m_clock.start(m_state->processing.clock_base_ms, instant);
}

std::optional<std::string> ProcessingLoop::process_captured_packets()
{
    std::optional<std::string> failure;
    try {
        run_turns();
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown exception";
    }
    wind_down();
    return failure;
}

void ProcessingLoop::run_turns()
{
    begin();
    // One clock reading per turn: taken after the receive, it is the packet's
    // arrival, the tick's instant and the base of the next turn's deadline.
    std::uint64_t instant = m_last_tick;
    for (;;) {
        // Read once per turn, so one value holds for a whole slab.
        const bool recording_on = m_in.recording_switch->load();
        if (!recording_on)
            m_recorder.switched_off();

        // The bounded wait lets a stop or request be noticed without traffic. Near the top of the
        // range the deadline saturates, as a wrapped sum would lie in the past.
        std::uint64_t deadline = instant > std::numeric_limits<std::uint64_t>::max() - receive_wait_ms
                                   ? std::numeric_limits<std::uint64_t>::max()
                                   : instant + receive_wait_ms;
        ReceivedSlab received = m_in.clock->receive(m_in.receiver, deadline);
        instant = m_in.clock->now_ms();
        if (received.status == ReceivedSlab::Status::Packets) {
            // A whole slab per turn, one packet after another; a stop ends it
            // after the packet in hand.
            const PacketSlab& slab = received.slab;
            for (std::size_t i = 0; i < slab.size(); ++i) {
                take_packet(slab[i], recording_on, instant);
                if (m_in.stop->load())
                    break;
            }
            m_in.receiver.give_back(std::move(received.slab));
        } else if (received.status == ReceivedSlab::Status::Disconnected) {
            // Every source is gone: one last tick, so the final status counts
            // everything that came.
            tick(instant);
            break;
        }

        m_in.effective_switches->with([&](Funkce& f) {
            if (!(f == m_state->funkce))
                apply_feature_switches(*m_state, f);
        });
        // A stop leaves without a last regular tick; wind_down still runs the history step.
        if (m_in.stop->load())
            break;
        turn_requests();

        // The min turns an instant before the last tick into 0. With the last tick at 1000,
        // instant 1480 does not tick and 1500 does.
        if (instant - std::min(instant, m_last_tick) >= tick_interval_ms)
            tick(instant);
    }
}

// Feeds one packet through the connection path, which fills m_to_dispatch with the messages it
// completes, then dispatches them in order and offers the packet to the recorder.
void ProcessingLoop::take_packet(const PacketView& packet, bool recording_on, std::uint64_t instant)
{
    ProcessingPart& part = m_state->processing;
    ++part.packets_received;
    m_to_dispatch.clear();
    PacketStep step = part.path.take_packet(static_cast<int>(packet.link_type), packet.data, packet.source_index,
                                            packet.capture_time, m_to_dispatch);
    // Moves the clock before the messages are dispatched; capture_time is in microseconds, the
    // clock in milliseconds.
    if (step.segment.kind != SegmentKind::Unusable)
        m_clock.packet(part.clock_base_ms, packet.capture_time / 1000, instant);
    for (const TimedMessageView& item : m_to_dispatch) {
        ++part.messages_dispatched;
        if (m_in.message_observer)
            m_in.message_observer(item);
        dispatch_game_message(*m_state, item.message, static_cast<std::int64_t>(item.capture_ms));
    }
    m_to_dispatch.clear();
    m_recorder.record(packet, step, part, part.byte_counters, recording_on);
}

void ProcessingLoop::turn_requests()
{
    // exchange clears the request as it reads it, so one request resets once and one set
    // afterwards waits for the next turn.
    if (m_in.new_fight_requested->exchange(false))
        reset_fight_state(m_state->fight);
    m_state->fight.all_fights = m_in.all_fights->load();
    const bool region = m_in.region_flag->load();
    if (region != tick_hooks::pet_region_flag(*m_state))
        tick_hooks::set_pet_region_flag(*m_state, region);
    m_in.own_character_name->with([&](std::optional<std::string>& name) {
        if (name != m_state->fight.configured_name)
            m_state->fight.configured_name = name;
    });
}

void ProcessingLoop::wind_down()
{
    // A failure before the state existed leaves nothing to close or park.
    if (m_state) {
        // Open fights are closed before the final history step, which then sees them closed, and
        // the state is parked after both.
        if (m_state->funkce.dps)
            close_fights_at_stop(m_state->fight);
        tick_history(m_in.clock->now_ms(), true);
        m_in.parked_meter_state->with([&](std::shared_ptr<MeterState>& p) { p = m_state; });
        m_state.reset();
    }
    // Runs even without a state, so the recording is closed and the receiver released after an
    // early failure too.
    m_recorder.close();
    m_in.receiver.release();
}

void ProcessingLoop::emit(std::string_view event, std::string payload)
{
    // Without an emitter the event is dropped.
    if (m_in.emitter)
        m_in.emitter->emit(event, std::move(payload));
}

void ProcessingLoop::publish_recording_name(const std::string& name)
{
    m_in.status->with([&](MeterStatus& s) {
        s.nahravka = name;
        // A new recording holds just its 24-byte header, given here in units of 1,048,576 bytes.
        s.nahravka_mb = static_cast<double>(pcap_global_header_size) / 1048576.0;
    });
}

} // namespace zv
