#pragma once
// The program's side of the capture helper: starts `zv-zachyt`, asks it for
// one source and reads its records on a source thread into the packet
// channel, so the processing thread sees the same packets as from a source
// in the program.

#include "boj/zachyt/capture_system.hpp"
#include "boj/zachyt/helper_framing.hpp"
#include "boj/zachyt/packet_channel.hpp"
#include "platforma/pomocnik_zachytu.hpp"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace zv {

inline constexpr std::chrono::milliseconds helper_start_wait{10000};
inline constexpr std::chrono::milliseconds helper_read_wait{100};
inline constexpr std::chrono::milliseconds helper_end_grace{300};
// Room for several pipe loads and always for one whole record.
inline constexpr std::size_t helper_read_buffer_bytes = std::size_t{1} << 21;

struct HelperCaptureStart {
    std::filesystem::path helper;
    std::string source; // "vlastni" or "npcap"
    StopFlag stop;
    PacketSender sender;
    DroppedCounter dropped;
    SourceFailure failure; // why the run ended, when the helper ended it
};

// Answers the number of threads the helper started; an error's message is
// the helper's own start failure unchanged, or "kod:interni|..." when the
// helper could not be started or ended without an answer. The reading thread
// is named as the source's first thread ("boj-vlastni-0", "boj-npcap-0").
Result<std::size_t> start_helper_capture(CaptureSystem& system, HelperCaptureStart start);

// The same with another way to start the helper (a benchmark's pipe); it is
// called on the reading thread.
using HelperLauncher = std::function<Result<std::unique_ptr<platforma::CaptureHelperProcess>>()>;
Result<std::size_t> start_helper_capture_with(CaptureSystem& system, HelperLauncher launch, HelperCaptureStart start);

// The text for a helper that ended without being asked to.
std::string helper_end_text(bool signalled, int code);

// The one place where the helper's records become packets in the channel:
// the packet records of one read fill slabs, and the read ends with flush.
class HelperPacketSink {
public:
    HelperPacketSink(const PacketSender& sender, const DroppedCounter& dropped)
        : m_sender(sender), m_dropped(dropped), m_slab(sender.take_slab())
    {
    }
    // False once the receiver is gone.
    bool add(const HelperRecord& record);
    bool flush();

private:
    const PacketSender& m_sender;
    const DroppedCounter& m_dropped;
    PacketSlab m_slab;
};

} // namespace zv
