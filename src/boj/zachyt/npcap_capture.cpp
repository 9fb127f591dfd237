/*
 * Captures packets through libpcap, with one thread for each device that opens with a usable link
 * type. The start function lists the devices, and a callback given to start_source_threads opens
 * and filters one device and answers its ready thread or an error text. In the thread, the library
 * calls take_device_packet for the packets of a read; they are copied into the thread's slab,
 * which goes to the sender when full and after the read. A thread ends on either stop flag, a
 * failed read or a receiver that is gone.
 */
#include "boj/zachyt/npcap_capture.hpp"

#include "boj/zachyt/capture_error_text.hpp"
#include "boj/zachyt/capture_threads.hpp"
#include "boj/zachyt/capture_time.hpp"
#include "boj/zachyt/source_threads.hpp"
#include "platforma/knihovna_zachytu.hpp"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace zv {
namespace {

// Stops at the first NUL or at size, so a buffer without a terminator is not read past its end.
std::string error_buffer_text(const char* buffer, std::size_t size)
{
    return utf8_lossy(std::string_view(buffer, ::strnlen(buffer, size)));
}

} // namespace

bool decodable_link_type(std::uint32_t link_type)
{
    switch (link_type) {
    case 0:
    case 1:
    case 12:
    case 101:
    case 108:
        return true;
    default:
        return false;
    }
}

namespace {

// What one read of the device fills: the thread's slab, sent on whenever it
// is full and at the end of the read.
struct DeviceRead {
    NpcapCaptureThread& thread;
    PacketSlab& slab;
    bool receiver_gone = false;
};

void take_device_packet(u_char* user, const pcap_pkthdr* header, const u_char* data)
{
    auto& read = *reinterpret_cast<DeviceRead*>(user);
    // The library may keep calling for the rest of the read after the receiver is gone; those
    // packets are passed over.
    if (read.receiver_gone || header == nullptr || data == nullptr)
        return;
    // Copied once, from the library's buffer into the slab.
    const std::span<const std::uint8_t> bytes(data, header->caplen);
    const std::uint64_t time = capture_time_from_pcap(static_cast<std::uint32_t>(header->ts.tv_sec),
                                                      static_cast<std::uint32_t>(header->ts.tv_usec));
    // False leaves the slab unchanged. Once send_or_drop answers true, the slab is empty again,
    // its packets either sent or counted as dropped, so the second append takes this same packet.
    if (read.slab.append(bytes, read.thread.source_index, time, read.thread.link_type))
        return;
    if (!read.thread.sender.send_or_drop(read.slab, *read.thread.dropped)) {
        read.receiver_gone = true;
        return;
    }
    // An empty slab takes a packet of any size.
    (void)read.slab.append(bytes, read.thread.source_index, time, read.thread.link_type);
}

} // namespace

void npcap_capture_thread(NpcapCaptureThread thread)
{
    // Refers into the library that thread.device keeps loaded, so it must not be used after the
    // reset at the end.
    const auto& f = thread.device->functions();
    auto stopped = [&] { return thread.stop->load() || (thread.source_stop && thread.source_stop->load()); };
    PacketSlab slab = thread.sender.take_slab();
    while (!stopped()) {
        // The bounded wait lets the loop look at the stop flags even on a device without traffic.
        if (thread.wait_descriptor >= 0) {
            auto ready = wait_for_capture_descriptor(thread.wait_descriptor, npcap_read_timeout_ms);
            if (ready == DescriptorWait::TimedOut)
                continue;
        }
        // Every packet of one wake-up in one read: 0 after a time-out, below 0
        // for a failed or broken-off read.
        DeviceRead read{thread, slab};
        const int answer = f.dispatch(thread.device->get(), -1, take_device_packet, reinterpret_cast<u_char*>(&read));
        // Sent before the answer is looked at, so packets read ahead of a failure still go up. An
        // empty slab counts as sent, so a quiet device does not end the loop.
        if (read.receiver_gone || !thread.sender.send_or_drop(slab, *thread.dropped))
            break;
        if (answer < 0)
            break;
    }
    thread.device.reset();
}

Result<std::size_t> start_npcap_capture_on(CaptureSystem& system, NpcapLibraryRef library, const StopFlag& stop,
                                           const PacketSender& sender, const DroppedCounter& dropped)
{
    const auto& f = library->functions();

    std::vector<std::string> names;
    {
        std::array<char, PCAP_ERRBUF_SIZE> error{};
        pcap_if_t* devices = nullptr;
        if (f.findalldevs(&devices, error.data()) != 0)
            return capture_text_error(
                error_with_detail_text(kod_adaptery_seznam, error_buffer_text(error.data(), error.size())));
        // The names are copied because the list is freed before the devices are opened. A device
        // without a name keeps its entry, so positions match the library's list.
        for (pcap_if_t* device = devices; device != nullptr; device = device->next)
            names.emplace_back(device->name != nullptr ? device->name : "");
        if (devices != nullptr)
            f.freealldevs(devices);
    }
    if (names.empty())
        return capture_text_error(error_with_detail_text(kod_adapter_nepustil, ""));

    // Belongs to this start alone; a thread ends when either this or the caller's stop is set.
    auto source_stop = std::make_shared<std::atomic<bool>>(false);
    return start_source_threads(system, names.size(), *source_stop, [&](std::size_t i) -> OpenedPart {
        std::array<char, PCAP_ERRBUF_SIZE> error{};
        pcap_t* opened = f.open_live(names[i].c_str(), npcap_snapshot_length, 0, npcap_read_timeout_ms, error.data());
        if (opened == nullptr)
            return error_buffer_text(error.data(), error.size());
        // Owns the handle from here on, so the early return for an unsupported link type closes
        // it.
        auto device = std::make_shared<PcapHandle>(library, opened);
        auto link_type = static_cast<std::uint32_t>(f.datalink(opened));
        if (!decodable_link_type(link_type))
            return "unsupported link-layer type " + std::to_string(link_type);
        bpf_program program{};
        // A filter that does not compile or cannot be set does not fail the device, which then
        // hands up unfiltered traffic.
        if (f.compile(opened, &program, npcap_filter, 1, PCAP_NETMASK_UNKNOWN) == 0) {
            (void)f.setfilter(opened, &program);
            f.freecode(&program);
        }
        int wait_descriptor = -1;
        if (f.get_selectable_fd && f.setnonblock) {
            std::array<char, PCAP_ERRBUF_SIZE> ignored{};
            int descriptor = f.get_selectable_fd(opened);
            // The descriptor is used only if the device also turns non-blocking; a read that
            // blocks after the wait could hold the thread past a stop. Otherwise -1 stays and the
            // time-out given to open_live applies.
            if (descriptor >= 0 && f.setnonblock(opened, 1, ignored.data()) == 0)
                wait_descriptor = descriptor;
        }
        NpcapCaptureThread thread{
            .device = std::move(device),
            .source_index = i,
            .link_type = link_type,
            .wait_descriptor = wait_descriptor,
            .sender = sender,
            .stop = stop,
            .source_stop = source_stop,
            .dropped = dropped,
        };
        return SourceThread{npcap_capture_thread_name(i),
                            [thread = std::move(thread)]() mutable { npcap_capture_thread(std::move(thread)); }};
    });
}

Result<std::size_t> start_npcap_capture(const StopFlag& stop, const PacketSender& sender,
                                        const DroppedCounter& dropped)
{
    auto library = load_npcap_library();
    if (!library)
        return library.error();
    return start_npcap_capture_on(os_capture_system(), std::move(library.value()), stop, sender, dropped);
}

} // namespace zv
