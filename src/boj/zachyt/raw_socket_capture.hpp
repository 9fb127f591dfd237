#pragma once
// The raw-socket capture source (`vlastni`): one socket and one thread
// `boj-vlastni-<i>` per chosen local IPv4 address.

#include "boj/zachyt/capture_system.hpp"
#include "boj/zachyt/firewall_rule.hpp"
#include "boj/zachyt/packet_channel.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace zv {

inline constexpr std::string_view not_elevated_text = "aplikace neběží jako správce";

// Answers the number of threads started (at least 1). An error's message is
// the text to hand up unchanged: "aplikace neběží jako správce", the adapter
// list's failure, "kod:adapter_nepustil|<first failure>" or "kod:interni|...".
// When a thread cannot be started the threads started before it are stopped.
Result<std::size_t> start_raw_socket_capture(CaptureSystem& system, const StopFlag& stop, const PacketSender& sender,
                                             const DroppedCounter& dropped);
Result<std::size_t> start_raw_socket_capture(const StopFlag& stop, const PacketSender& sender,
                                             const DroppedCounter& dropped);

struct RawCaptureThread {
    std::shared_ptr<RawSocket> socket;
    std::uint64_t source_index = 0;
    Ipv4Address own_address{}; // see own_address_for_counting
    PacketSender sender;
    StopFlag stop;
    StopFlag source_stop; // set when the source's own start gave up
    DroppedCounter dropped;
    std::shared_ptr<DirectionCounters> counters;
};

// Body of a `boj-vlastni-<i>` thread: reads until a stop flag is set, the
// socket fails or the channel's receiver is gone.
void raw_socket_capture_thread(RawCaptureThread thread);

// At least a whole IPv4 header, version 4, protocol TCP.
bool is_tcp_over_ipv4(std::span<const std::uint8_t> datagram);

// "<step> <code>", the form of a failed system call in the source's texts.
std::string failed_step_text(const Error& error);

} // namespace zv
