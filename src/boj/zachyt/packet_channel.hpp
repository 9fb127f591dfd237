#pragma once
// The bounded channel from the capture threads (any number of senders) to the
// processing thread (one receiver). Senders never wait: a full channel refuses
// the packet and the sender counts it as dropped.

#include "boj/zachyt/captured_packet.hpp"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

namespace zv {

inline constexpr std::size_t packet_channel_capacity = 8192;
// Entries alone would let 8192 jumbo packets pin gigabytes; the byte budget
// bounds the memory too. It is far above a normal burst.
inline constexpr std::size_t packet_channel_byte_budget = std::size_t{64} * 1024 * 1024;

enum class SendOutcome {
    Sent,
    Full,         // no room by entries or by bytes; the packet was not taken
    Disconnected, // the receiver is gone; the sender should end
};

struct ReceivedPacket {
    enum class Status {
        Packet,
        TimedOut,
        Disconnected, // every sender is gone and nothing is left queued
    };
    Status status = Status::TimedOut;
    CapturedPacket packet; // filled only for Status::Packet
};

namespace detail {
struct PacketQueue;
}
struct PacketChannel;

class PacketSender {
public:
    PacketSender(const PacketSender& other);
    PacketSender& operator=(const PacketSender& other);
    PacketSender(PacketSender&& other) noexcept = default;
    PacketSender& operator=(PacketSender&& other) noexcept;
    ~PacketSender();

    SendOutcome try_send(CapturedPacket&& packet) const;
    // Lets go of this end before its destructor would.
    void release();

private:
    friend PacketChannel make_packet_channel(std::size_t, std::size_t);
    explicit PacketSender(std::shared_ptr<detail::PacketQueue> queue);
    std::shared_ptr<detail::PacketQueue> m_queue;
};

class PacketReceiver {
public:
    PacketReceiver(PacketReceiver&& other) noexcept = default;
    PacketReceiver& operator=(PacketReceiver&& other) noexcept;
    PacketReceiver(const PacketReceiver&) = delete;
    PacketReceiver& operator=(const PacketReceiver&) = delete;
    ~PacketReceiver();

    // Waits until a packet comes, every sender is gone or the deadline passes.
    ReceivedPacket receive_until(std::chrono::steady_clock::time_point deadline);
    ReceivedPacket receive_for(std::chrono::milliseconds wait);
    // Senders see Disconnected from now on; queued packets are freed.
    void release();

private:
    friend PacketChannel make_packet_channel(std::size_t, std::size_t);
    explicit PacketReceiver(std::shared_ptr<detail::PacketQueue> queue);
    std::shared_ptr<detail::PacketQueue> m_queue;
};

struct PacketChannel {
    PacketSender sender;
    PacketReceiver receiver;
};

PacketChannel make_packet_channel(std::size_t capacity = packet_channel_capacity,
                                  std::size_t byte_budget = packet_channel_byte_budget);

} // namespace zv
