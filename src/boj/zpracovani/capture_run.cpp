#include "boj/zpracovani/capture_run.hpp"

#include "boj/zachyt/npcap_capture.hpp"
#include "boj/zachyt/npcap_library.hpp"
#include "boj/zachyt/raw_socket_capture.hpp"
#include "platforma/opravneni.hpp"
#include "platforma/prostredi.hpp"
#include "spolecne/chybove_texty.hpp"

namespace zv {

CaptureEnvironment system_capture_environment()
{
    CaptureEnvironment env;
    env.start_raw_socket = [](const StopFlag& stop, const PacketSender& sender, const DroppedCounter& dropped) {
        return start_raw_socket_capture(stop, sender, dropped);
    };
    env.start_npcap = [](const StopFlag& stop, const PacketSender& sender, const DroppedCounter& dropped) {
        return start_npcap_capture(stop, sender, dropped);
    };
    env.is_elevated = [] { return is_elevated(); };
    env.npcap_loads = [] { return load_npcap_library().ok(); };
    env.environment_variable = [](std::string_view name) { return zv::environment_variable(name); };
    return env;
}

bool npcap_only_requested(const std::optional<std::string>& value)
{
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
                                              std::shared_ptr<EventEmitter> emitter,
                                              const std::function<void(CaptureConsumerStart&)>& adjust)
{
    boj.stop_flag_slot.with([&](SharedFlag& slot) { slot = stop; });

    std::optional<MeterStatus> before;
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
        receiver.release();
        give_up();
        return std::string(poisoned_status_text);
    }

    CaptureConsumerStart start =
        consumer_start_for(boj, std::move(receiver), stop, std::move(dropped), source, std::move(emitter));
    if (adjust)
        adjust(start);
    auto started = start_capture_consumer(std::move(start));
    if (!started.ok()) {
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
