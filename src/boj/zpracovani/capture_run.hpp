#pragma once
// Starting and asking about a capture run: what boj_spust and boj_stav need
// of the system, in one place that tests and the replay tool can stand in for.

#include "boj/zachyt/capture_system.hpp"
#include "boj/zachyt/packet_channel.hpp"
#include "boj/zpracovani/capture_consumer.hpp"
#include "spolecne/vysledek.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

inline constexpr std::string_view poisoned_status_text = "kod:interni|poisoned lock: another task failed inside";

using CaptureStarter = std::function<Result<std::size_t>(const StopFlag&, const PacketSender&, const DroppedCounter&,
                                                         const SourceFailure&)>;

struct CaptureEnvironment {
    CaptureStarter start_raw_socket;
    CaptureStarter start_npcap;
    // Capture rights: administrator on Windows; on Linux root, or the capture helper holds cap_net_raw.
    std::function<bool()> is_elevated;
    // Why the rights are missing, for the pages (nullopt: no reason to give).
    std::function<std::optional<std::string>()> missing_rights_reason;
    // Whether the capture library loads (it is let go again at once).
    std::function<bool()> npcap_loads;
    std::function<std::optional<std::string>(std::string_view)> environment_variable;
    // Lets a caller adjust the thread's inputs (a clock, an observer) before it starts.
    std::function<void(CaptureConsumerStart&)> adjust_consumer;
};

// The real system.
CaptureEnvironment system_capture_environment();

// True when ZV_CTENI asks for Npcap alone: exactly the five letters "npcap" in any case.
bool npcap_only_requested(const std::optional<std::string>& value);

// Steps of a start after a source runs: the stop-flag slot, the status record
// and the processing thread. Null on success, else the answer's error text;
// a failure sets the stop flag, puts the status fields back and clears the
// running flag.
std::optional<std::string> launch_capture_run(Boj& boj, const std::string& source, std::size_t threads,
                                              PacketReceiver receiver, StopFlag stop, DroppedCounter dropped,
                                              SourceFailure failure, std::shared_ptr<EventEmitter> emitter,
                                              const std::function<void(CaptureConsumerStart&)>& adjust);

} // namespace zv
