/*
 * Captures TCP datagrams with one raw socket and one thread per chosen local address, and passes
 * them on in slabs. The start checks rights, asks for the firewall rule, starts the watchdog and
 * then opens the sockets. Each capture thread lends its slab to a SlabFiller, which offers room to
 * the socket, filters what arrives and commits what is kept. The capture threads and the watchdog
 * share the direction counters and both stop flags.
 */
#include "boj/zachyt/raw_socket_capture.hpp"

#include "boj/zachyt/capture_addresses.hpp"
#include "boj/zachyt/capture_error_text.hpp"
#include "boj/zachyt/capture_threads.hpp"
#include "boj/zachyt/source_threads.hpp"

#include <algorithm>

namespace zv {

// The length test comes first because it guards the reads of bytes 0 and 9. A first byte of 0x45
// shifts down to 4 and passes; 0x60, the start of an IPv6 packet, gives 6 and fails.
bool is_tcp_over_ipv4(std::span<const std::uint8_t> datagram)
{
    return datagram.size() >= 20 && (datagram[0] >> 4) == 4 && datagram[9] == 6;
}

std::string failed_step_text(const Error& error) { return error.message + " " + std::to_string(error.os_code); }

namespace {

// Takes the datagrams of one receive into the thread's slab, sending it on
// whenever it is full; the reader sends the rest after the receive.
class SlabFiller final : public RawDatagramSink {
public:
    SlabFiller(RawCaptureThread& thread, PacketSlab& slab) : m_thread(thread), m_slab(slab) {}

    std::span<std::uint8_t> room(std::size_t max_bytes) override
    {
        if (m_receiver_gone)
            return {};
        m_last = m_slab.room(max_bytes);
        if (!m_last.empty())
            return m_last;
        // True means the slab was sent or, with the channel full, counted as dropped and emptied,
        // so the next room() call works on an empty slab either way.
        if (!m_thread.sender.send_or_drop(m_slab, *m_thread.dropped)) {
            m_receiver_gone = true;
            return {};
        }
        m_last = m_slab.room(max_bytes); // an empty slab always has room
        return m_last;
    }

    void keep(std::size_t length, std::uint64_t capture_time_us) override
    {
        // The bytes lie in the last room; they stay there only if kept.
        const std::span<const std::uint8_t> datagram = m_last.first(std::min(length, m_last.size()));
        if (!is_tcp_over_ipv4(datagram))
            return;
        const Ipv4Address& own = m_thread.own_address;
        // An all-zero own address switches counting off. The source address lies in bytes 12 to 15
        // and the destination in 16 to 19, within the 20 bytes checked above; a datagram matching
        // neither is still committed.
        if (own != Ipv4Address{0, 0, 0, 0} && m_thread.counters) {
            if (std::equal(own.begin(), own.end(), datagram.begin() + 12))
                m_thread.counters->outgoing.fetch_add(1);
            else if (std::equal(own.begin(), own.end(), datagram.begin() + 16))
                m_thread.counters->incoming.fetch_add(1);
        }
        m_slab.commit(datagram.size(), m_thread.source_index, capture_time_us, link_type_raw_ip);
    }

    bool receiver_gone() const { return m_receiver_gone; }

private:
    RawCaptureThread& m_thread;
    PacketSlab& m_slab;
    std::span<std::uint8_t> m_last;
    bool m_receiver_gone = false;
};

} // namespace

void raw_socket_capture_thread(RawCaptureThread thread)
{
    auto stopped = [&] { return thread.stop->load() || (thread.source_stop && thread.source_stop->load()); };
    // The datagrams of a receive go into the slab, and the slab goes on after
    // each receive, so nothing waits for more traffic.
    PacketSlab slab = thread.sender.take_slab();
    while (!stopped()) {
        SlabFiller filler(thread, slab);
        const bool usable = thread.socket->receive_batch(filler);
        // The slab is sent before `usable` is tested, so datagrams read ahead of a socket failure
        // are still offered to the channel.
        if (filler.receiver_gone() || !thread.sender.send_or_drop(slab, *thread.dropped) || !usable)
            break;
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
    // Kept apart from `stop` so that a failed start can end its own threads without setting the
    // flag its caller passed in.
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
        // `i` counts addresses, not opened sockets: if the second of three fails to open, the
        // source indexes in use are 0 and 2.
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
        // std::function needs a copyable callable, which the shared socket pointer allows. The
        // body moves its state out, so it is good for one run.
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
