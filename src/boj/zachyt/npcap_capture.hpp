#pragma once
// The libpcap capture source (`npcap`): every device the library lists, one
// thread `boj-npcap-<i>` per device that opens with a usable link type.

#include "boj/zachyt/capture_system.hpp"
#include "boj/zachyt/npcap_library.hpp"
#include "boj/zachyt/packet_channel.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zv {

inline constexpr int npcap_snapshot_length = 0x40000;
inline constexpr int npcap_read_timeout_ms = 200;
inline constexpr const char* npcap_filter = "tcp";

// The link-layer types the packet decoder reads: null, Ethernet, raw IP (both
// numbers) and loopback. A device of another type (Linux's "any", nflog, ...)
// counts as a device that did not open.
bool decodable_link_type(std::uint32_t link_type);

// Answers the number of threads started (at least 1); an error's message is
// the text to hand up: the loader's "kod:npcap_chybi|...",
// "kod:adaptery_seznam|...", "kod:adapter_nepustil[|<first failure>]" or
// "kod:interni|..." (the threads started before are then stopped).
Result<std::size_t> start_npcap_capture(const StopFlag& stop, const PacketSender& sender,
                                        const DroppedCounter& dropped);
// The same on a library already loaded, with the threads started through system.
Result<std::size_t> start_npcap_capture_on(CaptureSystem& system, NpcapLibraryRef library, const StopFlag& stop,
                                           const PacketSender& sender, const DroppedCounter& dropped);

// One opened device; closed before its library reference is let go.
class PcapHandle {
public:
    PcapHandle(NpcapLibraryRef library, pcap_t* handle) : m_library(std::move(library)), m_handle(handle) {}
    PcapHandle(const PcapHandle&) = delete;
    PcapHandle& operator=(const PcapHandle&) = delete;
    ~PcapHandle() { m_library->functions().close(m_handle); }

    pcap_t* get() const { return m_handle; }
    const NpcapFunctions& functions() const { return m_library->functions(); }

private:
    NpcapLibraryRef m_library;
    pcap_t* m_handle;
};

struct NpcapCaptureThread {
    std::shared_ptr<PcapHandle> device;
    std::uint64_t source_index = 0;
    std::uint32_t link_type = 0;
    // A non-blocking device's descriptor to wait on; -1 reads with the
    // library's own read time-out.
    int wait_descriptor = -1;
    PacketSender sender;
    StopFlag stop;
    StopFlag source_stop;
    DroppedCounter dropped;
};

void npcap_capture_thread(NpcapCaptureThread thread);

} // namespace zv
