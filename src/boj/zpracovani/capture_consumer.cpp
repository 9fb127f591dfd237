#include "boj/zpracovani/capture_consumer.hpp"

#include "boj/souboj/meter_status_json.hpp"
#include "boj/zachyt/firewall_rule.hpp"
#include "boj/zpracovani/processing_loop.hpp"
#include "platforma/thread_name.hpp"
#include "platforma/vlakno.hpp"
#include "spolecne/chybove_texty.hpp"

namespace zv {

CaptureConsumerStart consumer_start_for(Boj& boj, PacketReceiver receiver, StopFlag stop, DroppedCounter dropped,
                                        std::string source, std::shared_ptr<EventEmitter> emitter)
{
    return CaptureConsumerStart{
        std::move(receiver),
        boj.recordings_folder,
        boj.history_file,
        boj.running,
        boj.status,
        boj.new_fight_requested,
        boj.all_fights,
        boj.region_flag,
        boj.own_character_name,
        boj.pet_view,
        boj.equipment_view,
        boj.buff_view,
        boj.world_view,
        boj.currency_view,
        boj.parked_meter_state,
        boj.effective_switches,
        boj.recording_switch,
        std::move(stop),
        std::move(dropped),
        std::move(source),
        std::move(emitter),
        steady_processing_clock(),
        {},
        nullptr,
    };
}

std::string processing_failure_text(std::string_view reason)
{
    return internal_error_text("processing stopped: " + std::string(reason));
}

void run_capture_consumer(CaptureConsumerStart start)
{
    // Whatever happens in the loop, the run must end: otherwise the running
    // flag would stay set and no capture could start again. A failure is
    // told to the pages; the loop has already wound down behind it.
    std::optional<std::string> failure;
    try {
        ProcessingLoop loop(start);
        failure = loop.process_captured_packets();
    } catch (const std::exception& e) {
        failure = std::string("wind-down failed: ") + e.what();
        start.receiver.release();
    } catch (...) {
        failure = "wind-down failed";
        start.receiver.release();
    }

    start.stop->store(true);
    if (start.source == "vlastni")
        delete_firewall_rule(start.capture_system ? *start.capture_system : os_capture_system());
    // The processing thread's own failure comes first; else a source that
    // ended the run by itself (its helper died) says why.
    std::optional<std::string> source_failure;
    if (start.source_failure)
        source_failure = start.source_failure->copy().value_or(std::nullopt);
    std::optional<std::string> json = start.status->with([&](MeterStatus& s) {
        s.bezi = false;
        if (failure)
            s.chyba = processing_failure_text(*failure);
        else if (source_failure)
            s.chyba = source_failure;
        // The recording was closed in the wind-down; a stale name would keep
        // that file from being deleted.
        s.nahravka.reset();
        s.nahravka_mb = 0;
        JsonWriter w;
        serialize_meter_status(s, w);
        return w.take();
    });
    if (json && start.emitter)
        start.emitter->emit("boj-stav", std::move(*json));
    start.running->store(false);
}

Result<void> start_capture_consumer(CaptureConsumerStart start)
{
    auto owned = std::make_shared<CaptureConsumerStart>(std::move(start));
    return start_detached_thread([owned]() mutable {
        platforma::name_current_thread(processing_thread_name);
        CaptureConsumerStart in = std::move(*owned);
        owned.reset();
        run_capture_consumer(std::move(in));
    });
}

} // namespace zv
