/*
 * Reports the state of packet capture and starts or stops it. A start claims boj.running, tries
 * the raw socket and then Npcap, and hands the receiving end of the packet channel to
 * launch_capture_run, with the same stop flag, drop counter and failure slot that the source was
 * given. The plain status and start commands pass in the system's environment; their _with
 * variants do the work.
 */
#include "prikazy/prikazy_cteni.hpp"

#include "boj/souboj/meter_status_json.hpp"
#include "boj/zpracovani/capture_run.hpp"
#include "boj/zpracovani/recordings_folder.hpp"
#include "prikazy/app_handle.hpp"
#include "prikazy/odpoved.hpp"
#include "spolecne/chybove_texty.hpp"
#include "stav/boj.hpp"

namespace zv::prikazy {

CommandAnswer boj_stav(Boj& boj) { return boj_stav_with(boj, system_capture_environment()); }

CommandAnswer boj_spust(AppHandle& app, Boj& boj) { return boj_spust_with(app, boj, system_capture_environment()); }

CommandAnswer boj_zastav(Boj& boj)
{
    stop_capture(boj);
    return answer_null();
}

CommandAnswer boj_stav_with(Boj& boj, const CaptureEnvironment& env)
{
    MeterStatus copy = boj.status->with_even_if_poisoned([](MeterStatus& s) { return s; });
    const bool elevated = env.is_elevated();
    // While a capture runs, the npcap value already in the status is kept; otherwise it is worked
    // out afresh, and elevated rights count as enough without trying to load Npcap.
    if (!copy.bezi)
        copy.npcap = elevated || env.npcap_loads();
    copy.spravce = elevated;
    std::uint64_t bytes = 0;
    for (const auto& entry : list_recordings(boj.recordings_folder))
        bytes += entry.size;
    copy.nahravky_mb = static_cast<double>(bytes) / 1048576.0;
    JsonWriter w;
    serialize_meter_status(copy, w);
    return answer_json(w.take());
}

CommandAnswer boj_spust_with(AppHandle& app, Boj& boj, const CaptureEnvironment& env)
{
    Funkce requested = boj.requested_switches.copy().value_or(Funkce{});
    if (!requested.any_on())
        return answer_null();

    // exchange sets and tests in one step, so of two simultaneous starts just one goes on. The
    // other gets null if the capture is staying up, but a rejection if it is already stopping,
    // since there would soon be no capture.
    if (boj.running->exchange(true)) {
        auto stopping = boj.stop_flag_slot.with([](SharedFlag& flag) { return flag && flag->load(); });
        if (stopping && *stopping)
            return answer_rejection("kod:cteni_zastavuje");
        return answer_null();
    }

    StopFlag stop = std::make_shared<std::atomic<bool>>(false);
    DroppedCounter dropped = std::make_shared<std::atomic<std::uint64_t>>(0);
    SourceFailure source_failure = std::make_shared<Locked<std::optional<std::string>>>();
    PacketChannel channel = make_packet_channel();

    std::optional<std::string> source;
    std::size_t threads = 0;
    std::optional<std::string> raw_error;
    if (!npcap_only_requested(env.environment_variable("ZV_CTENI"))) {
        auto raw = env.start_raw_socket(stop, channel.sender, dropped, source_failure);
        // Zero threads without an error also leads to Npcap, but then leaves no raw_error to
        // report.
        if (!raw.ok())
            raw_error = raw.error().message;
        else if (raw.value() > 0) {
            source = "vlastni";
            threads = raw.value();
        }
    }
    if (!source) {
        auto npcap = env.start_npcap(stop, channel.sender, dropped, source_failure);
        if (!npcap.ok()) {
            // Undoes the claim: the flag tells whatever holds it to stop, both channel ends are
            // released, and running goes back to false last, so that a later start can get in.
            stop->store(true);
            channel.sender.release();
            channel.receiver.release();
            boj.running->store(false);
            if (!env.is_elevated()) {
                auto reason = env.missing_rights_reason ? env.missing_rights_reason() : std::nullopt;
                return answer_rejection(reason ? error_with_detail_text("cteni_spravce", *reason)
                                               : std::string("kod:cteni_spravce"));
            }
            return answer_rejection(raw_error ? *raw_error : std::string("kod:adapter_nepustil"));
        }
        source = "npcap";
        threads = npcap.value();
    }
    channel.sender.release();

    auto failure = launch_capture_run(boj, *source, threads, std::move(channel.receiver), stop, dropped, source_failure,
                                      app.emitter_handle(), env.adjust_consumer);
    if (failure)
        return answer_rejection(*failure);
    return answer_null();
}

} // namespace zv::prikazy
