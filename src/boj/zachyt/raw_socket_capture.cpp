#include "boj/zachyt/raw_socket_capture.hpp"

#include "boj/zachyt/capture_addresses.hpp"
#include "boj/zachyt/capture_error_text.hpp"
#include "boj/zachyt/capture_threads.hpp"
#include "boj/zachyt/source_threads.hpp"

#include <algorithm>

namespace zv {

bool is_tcp_over_ipv4(std::span<const std::uint8_t> datagram)
{
    return datagram.size() >= 20 && (datagram[0] >> 4) == 4 && datagram[9] == 6;
}

std::string failed_step_text(const Error& error) { return error.message + " " + std::to_string(error.os_code); }

void raw_socket_capture_thread(RawCaptureThread thread)
{
    const bool counts = thread.own_address != Ipv4Address{0, 0, 0, 0};
    auto stopped = [&] { return thread.stop->load() || (thread.source_stop && thread.source_stop->load()); };
    // The datagram is read straight into the slab; each receive waits up to
    // the socket's time-out, so every datagram is sent at once.
    PacketSlab slab = thread.sender.take_slab();
    while (!stopped()) {
        std::span<std::uint8_t> room = slab.room(raw_receive_buffer_bytes);
        RawReceive received = thread.socket->receive(room);
        if (received.kind == RawReceive::Kind::Failed)
            break;
        if (received.kind != RawReceive::Kind::Datagram)
            continue;
        std::span<const std::uint8_t> datagram(room.data(), std::min(received.length, room.size()));
        if (!is_tcp_over_ipv4(datagram))
            continue;
        if (counts && thread.counters) {
            if (std::equal(thread.own_address.begin(), thread.own_address.end(), datagram.begin() + 12))
                thread.counters->outgoing.fetch_add(1);
            else if (std::equal(thread.own_address.begin(), thread.own_address.end(), datagram.begin() + 16))
                thread.counters->incoming.fetch_add(1);
        }
        slab.commit(datagram.size(), thread.source_index, received.capture_time_us, link_type_raw_ip);
        const std::size_t packets = slab.size();
        SendOutcome sent = thread.sender.try_send(slab);
        if (sent == SendOutcome::Full) {
            thread.dropped->fetch_add(packets);
            slab.clear();
        } else if (sent == SendOutcome::Disconnected) {
            break;
        }
    }
    thread.socket.reset();
}

Result<std::size_t> start_raw_socket_capture(CaptureSystem& system, const StopFlag& stop, const PacketSender& sender,
                                             const DroppedCounter& dropped)
{
    if (!system.is_elevated())
        return capture_text_error(std::string(not_elevated_text));

    (void)add_firewall_rule(system, RuleProtocols::TcpOnly);

    auto counters = std::make_shared<DirectionCounters>();
    auto source_stop = std::make_shared<std::atomic<bool>>(false);
    (void)system.start_thread(firewall_thread_name, [&system, stop, source_stop, counters] {
        firewall_watchdog_thread(system, stop, source_stop, counters);
    });

    auto adapters = system.list_adapters();
    if (!adapters)
        return capture_text_error(failed_step_text(adapters.error()));

    const auto addresses = choose_capture_addresses(adapters.value());
    return start_source_threads(system, addresses.size(), *source_stop, [&](std::size_t i) -> OpenedPart {
        const auto& entry = addresses[i];
        auto opened = system.open_raw_socket(entry.address);
        if (!opened)
            return entry.name + ": " + failed_step_text(opened.error());
        RawCaptureThread thread{
            .socket = std::shared_ptr<RawSocket>(std::move(opened.value())),
            .source_index = i,
            .own_address = own_address_for_counting(entry.address),
            .sender = sender,
            .stop = stop,
            .source_stop = source_stop,
            .dropped = dropped,
            .counters = counters,
        };
        return SourceThread{raw_capture_thread_name(i),
                            [thread = std::move(thread)]() mutable { raw_socket_capture_thread(std::move(thread)); }};
    });
}

Result<std::size_t> start_raw_socket_capture(const StopFlag& stop, const PacketSender& sender,
                                             const DroppedCounter& dropped)
{
    return start_raw_socket_capture(os_capture_system(), stop, sender, dropped);
}

} // namespace zv
