#pragma once
// The processing thread `boj-zpracovani`: the one consumer of the packet
// channel, owner of the meter state for one capture run.

#include "boj/ramec/game_message.hpp"
#include "boj/zachyt/capture_system.hpp"
#include "boj/zachyt/packet_channel.hpp"
#include "boj/zpracovani/meter_clock.hpp"
#include "spolecne/udalosti.hpp"
#include "spolecne/vysledek.hpp"
#include "stav/boj.hpp"

#include <filesystem>
#include <functional>
#include <string_view>
#include <memory>
#include <string>

namespace zv {

inline constexpr const char* processing_thread_name = "boj-zpracovani";

// Everything one run is given; the shared parts are Boj's own handles.
struct CaptureConsumerStart {
    PacketReceiver receiver;
    std::filesystem::path recordings_folder;
    std::filesystem::path history_file;

    SharedFlag running;
    SharedLocked<MeterStatus> status;
    SharedFlag new_fight_requested;
    SharedFlag all_fights;
    SharedFlag region_flag;
    SharedLocked<std::optional<std::string>> own_character_name;
    SharedLocked<std::optional<PetView>> pet_view;
    SharedLocked<std::optional<EquipmentView>> equipment_view;
    SharedLocked<std::optional<BuffView>> buff_view;
    SharedLocked<std::optional<SvetSnimek>> world_view;
    SharedLocked<std::optional<MenyStav>> currency_view;
    SharedLocked<std::shared_ptr<MeterState>> parked_meter_state;
    SharedLocked<Funkce> effective_switches;
    SharedFlag recording_switch;

    StopFlag stop;
    DroppedCounter dropped;
    std::string source; // "vlastni" or "npcap"

    std::shared_ptr<EventEmitter> emitter;
    std::shared_ptr<ProcessingClock> clock;
    // Sees every message as it goes to the dispatcher (the replay tool prints them).
    std::function<void(const TimedMessageView&)> message_observer;
    // Where the firewall rule of a "vlastni" run is deleted at the end.
    CaptureSystem* capture_system = nullptr;
    // Set by a source that ended the run by itself; becomes the status's `chyba`.
    SourceFailure source_failure;
};

CaptureConsumerStart consumer_start_for(Boj& boj, PacketReceiver receiver, StopFlag stop, DroppedCounter dropped,
                                        std::string source, std::shared_ptr<EventEmitter> emitter);

// The status record's `chyba` after a run that ended by a failure.
std::string processing_failure_text(std::string_view reason);

// The thread body: the loop, then the wind-down that ends the run. A failure
// on the thread still winds down, and its reason goes into `chyba`.
void run_capture_consumer(CaptureConsumerStart start);

// Starts the body on a detached thread; on failure `start` has been released
// (so the channel is disconnected) before this returns.
Result<void> start_capture_consumer(CaptureConsumerStart start);

} // namespace zv
