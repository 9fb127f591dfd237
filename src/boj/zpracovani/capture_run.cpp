/*
 * Supplies the system functions a capture start needs and carries a start through once its source
 * is running. The environment sends both sources either through the capture helper or straight to
 * the in-process capture code, a choice made once, when it is built. The launch then publishes the
 * stop flag, writes the status and hands the receiver to the processing thread. It does not set
 * the running flag itself, but clears it when it fails.
 */
#include "boj/zpracovani/capture_run.hpp"

#include "boj/zachyt/npcap_capture.hpp"
#include "boj/zachyt/npcap_library.hpp"
#include "boj/zachyt/capture_error_text.hpp"
#include "boj/zachyt/helper_capture.hpp"
#include "boj/zachyt/raw_socket_capture.hpp"
#include "platforma/pomocnik_zachytu.hpp"
#include "platforma/proces.hpp"
#include "platforma/prostredi.hpp"
#include "spolecne/chybove_texty.hpp"

namespace zv {
namespace {

Result<std::size_t> start_through_helper(const char* source, const StopFlag& stop, const PacketSender& sender,
                                         const DroppedCounter& dropped, const SourceFailure& failure)
{
    auto helper = platforma::capture_helper_path();
    if (!helper)
        return capture_text_error(internal_error_text(helper.error()));
    return start_helper_capture(os_capture_system(),
                                HelperCaptureStart{helper.value(), source, stop, sender, dropped, failure});
}

} // namespace

CaptureEnvironment system_capture_environment()
{
    CaptureEnvironment env;
    if (platforma::capture_through_helper()) {
        env.start_raw_socket = [](const StopFlag& stop, const PacketSender& sender, const DroppedCounter& dropped,
                                  const SourceFailure& failure) {
            return start_through_helper("vlastni", stop, sender, dropped, failure);
        };
        env.start_npcap = [](const StopFlag& stop, const PacketSender& sender, const DroppedCounter& dropped,
                             const SourceFailure& failure) {
            return start_through_helper("npcap", stop, sender, dropped, failure);
        };
        // Without the helper's rights the library is of no use; with them `elevated` says enough.
        env.npcap_loads = [] { return false; };
    } else {
        // The failure slot goes unused on this route; the parameter is there so that both routes
        // fit CaptureStarter.
        env.start_raw_socket = [](const StopFlag& stop, const PacketSender& sender, const DroppedCounter& dropped,
                                  const SourceFailure&) { return start_raw_socket_capture(stop, sender, dropped); };
        env.start_npcap = [](const StopFlag& stop, const PacketSender& sender, const DroppedCounter& dropped,
                             const SourceFailure&) { return start_npcap_capture(stop, sender, dropped); };
        env.npcap_loads = [] { return load_npcap_library().ok(); };
    }
    env.is_elevated = [] { return platforma::has_capture_rights(); };
    env.missing_rights_reason = [] { return platforma::missing_capture_rights_reason(); };
    env.environment_variable = [](std::string_view name) { return zv::environment_variable(name); };
    return env;
}

bool npcap_only_requested(const std::optional<std::string>& value)
{
    // The size test keeps the loop's indexing in range and rejects longer values such as "npcap1".
    // Only ASCII capitals are folded, whatever the locale: 'N' is 78, and 78 - 65 + 97 gives 110,
    // 'n', so "NPcap" matches.
    if (!value || value->size() != 5)
        return false;
    constexpr std::string_view wanted = "npcap";
    for (std::size_t i = 0; i < 5; ++i) {
        char c = (*value)[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != wanted[i])
            return false;
    }
    return true;
}

std::optional<std::string> launch_capture_run(Boj& boj, const std::string& source, std::size_t threads,
                                              PacketReceiver receiver, StopFlag stop, DroppedCounter dropped,
                                              SourceFailure failure, std::shared_ptr<EventEmitter> emitter,
                                              const std::function<void(CaptureConsumerStart&)>& adjust)
{
    boj.stop_flag_slot.with([&](SharedFlag& slot) { slot = stop; });

    std::optional<MeterStatus> before;
    // The old status is copied under the same lock that writes the new one, so no other change can
    // slip in between. The restore further down relies on `before` being filled here.
    bool written = boj.status->with([&](MeterStatus& s) {
        before = s;
        s.bezi = true;
        s.npcap = true;
        s.zdroj = source;
        s.chyba.reset();
        s.adapteru = threads;
        s.nahravka.reset();
        s.nahravka_mb = 0;
    });
    auto give_up = [&] {
        stop->store(true);
        boj.running->store(false);
    };
    if (!written) {
        // Releasing the receiver makes the senders see Disconnected, so source threads that are
        // already running end even before they notice the stop flag.
        receiver.release();
        give_up();
        return std::string(poisoned_status_text);
    }

    // `stop` is copied while the other handles are moved, because give_up still uses it if the
    // thread cannot start.
    CaptureConsumerStart start =
        consumer_start_for(boj, std::move(receiver), stop, std::move(dropped), source, std::move(emitter));
    start.source_failure = std::move(failure);
    // Runs after the fields are filled, so the caller's changes win over the defaults, such as the
    // clock.
    if (adjust)
        adjust(start);
    auto started = start_capture_consumer(std::move(start));
    if (!started.ok()) {
        // The receiver went with `start` and is already released here. Only the fields written
        // above are put back, which leaves changes made to others meanwhile intact. The restore
        // comes before give_up clears the running flag; the other way round, it could overwrite
        // the status of a new run.
        boj.status->with([&](MeterStatus& s) {
            s.bezi = before->bezi;
            s.npcap = before->npcap;
            s.zdroj = before->zdroj;
            s.chyba = before->chyba;
            s.adapteru = before->adapteru;
            s.nahravka = before->nahravka;
            s.nahravka_mb = before->nahravka_mb;
        });
        give_up();
        return io_error_text(started.error());
    }
    return std::nullopt;
}

} // namespace zv
