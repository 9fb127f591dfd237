#pragma once
// The bounded channel from the capture threads (any number of senders) to the
// processing thread (one receiver). Packets travel in slabs: a sender writes
// packets into a slab and hands the whole slab over; the receiver takes one
// slab per wake-up and gives it back by dropping it. Slabs are recycled, so
// the road allocates nothing per packet, and a slab is freed only on a
// sender's thread (or when the channel goes). Senders never wait: a full
// channel refuses the slab and the sender counts its packets as dropped.
//
// How a source thread uses it:
//
//     PacketSlab slab = sender.take_slab();
//     for (;;) {
//         std::span<std::uint8_t> room = slab.room(max_packet); // empty: the slab is full
//         std::size_t n = read_one_packet_into(room);
//         slab.commit(n, source_index, capture_time_us, link_type);
//         if (nothing more is waiting || slab.room(max_packet).empty())
//             if (!sender.send_or_drop(slab, dropped)) // the receiver is gone
//                 break;
//     }
//
// A source that reads a pipe or a file writes whole blocks with room() and
// commits each packet found in them (append() copies one packet in).

#include "boj/zachyt/captured_packet.hpp"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace zv {

inline constexpr std::size_t packet_channel_capacity = 8192;
// Entries alone would let 8192 jumbo packets pin gigabytes; the byte budget
// bounds the memory too. It is far above a normal burst.
inline constexpr std::size_t packet_channel_byte_budget = std::size_t{64} * 1024 * 1024;

// A slab's usual room; a larger packet gets a slab of its own size.
inline constexpr std::size_t packet_slab_bytes = 256 * 1024;
inline constexpr std::size_t packet_slab_packets = 2048;

enum class SendOutcome {
    Sent,
    Full,         // no room by entries or by bytes; the packets were not taken
    Disconnected, // the receiver is gone; the sender should end
};

namespace detail {
struct PacketQueue;
struct SlabStorage;
} // namespace detail

// Packets written one after another into one block of memory.
class PacketSlab {
public:
    PacketSlab();
    PacketSlab(PacketSlab&& other) noexcept;
    PacketSlab& operator=(PacketSlab&& other) noexcept;
    PacketSlab(const PacketSlab&) = delete;
    PacketSlab& operator=(const PacketSlab&) = delete;
    // Gives the memory back to its channel.
    ~PacketSlab();

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // Bytes of the packets in the slab.
    std::size_t bytes() const;
    PacketView operator[](std::size_t i) const;

    // Room for one packet of up to `max_bytes`, after the packets written so
    // far; empty when the slab must be sent first. An empty slab always finds
    // room, growing for a packet larger than its usual room.
    std::span<std::uint8_t> room(std::size_t max_bytes);
    // Keeps the first `length` bytes written into the last room() as a packet.
    void commit(std::size_t length, std::uint64_t source_index, std::uint64_t capture_time, std::uint32_t link_type);
    // For a source that writes a whole block into room() and finds the
    // packets in it: a packet at `offset` in the last room(), then the end of
    // what the block used (the bytes between packets ride along unread).
    void place(std::size_t offset, std::size_t length, std::uint64_t source_index, std::uint64_t capture_time,
               std::uint32_t link_type);
    void keep_block(std::size_t bytes);
    // Copies one packet in; false when it does not fit (send the slab first).
    bool append(std::span<const std::uint8_t> data, std::uint64_t source_index, std::uint64_t capture_time,
                std::uint32_t link_type);
    bool append(const PacketView& packet)
    {
        return append(packet.data, packet.source_index, packet.capture_time, packet.link_type);
    }
    void clear();

private:
    friend class PacketSender;
    friend class PacketReceiver;
    PacketSlab(std::unique_ptr<detail::SlabStorage> storage, std::shared_ptr<detail::PacketQueue> home);

    std::unique_ptr<detail::SlabStorage> m_storage;
    std::shared_ptr<detail::PacketQueue> m_home; // where the memory goes back to
};

struct ReceivedSlab {
    enum class Status {
        Packets,
        TimedOut,
        Disconnected, // every sender is gone and nothing is left queued
    };
    Status status = Status::TimedOut;
    PacketSlab slab; // at least one packet for Status::Packets
};

struct PacketChannel;

class PacketSender {
public:
    PacketSender(const PacketSender& other);
    PacketSender& operator=(const PacketSender& other);
    PacketSender(PacketSender&& other) noexcept = default;
    PacketSender& operator=(PacketSender&& other) noexcept;
    ~PacketSender();

    // An empty slab, recycled when one is free.
    PacketSlab take_slab() const;
    // Hands the whole slab over, or nothing of it. Sent leaves a fresh empty
    // slab in `slab`; Full and Disconnected leave it as it was. An empty slab
    // is Sent without a trace.
    SendOutcome try_send(PacketSlab& slab) const;
    // One packet in a slab of its own.
    SendOutcome try_send(const PacketView& packet) const;
    // What a capture source does with a filled slab: sends it, or, when the
    // channel is full, counts its packets in `dropped` and empties it. False
    // once the receiver is gone.
    bool send_or_drop(PacketSlab& slab, std::atomic<std::uint64_t>& dropped) const;
    // Lets go of this end before its destructor would.
    void release();

private:
    friend PacketChannel make_packet_channel(std::size_t, std::size_t);
    explicit PacketSender(std::shared_ptr<detail::PacketQueue> queue);
    std::shared_ptr<detail::PacketQueue> m_queue;
};

class PacketReceiver {
public:
    PacketReceiver(PacketReceiver&& other) noexcept;
    PacketReceiver& operator=(PacketReceiver&& other) noexcept;
    PacketReceiver(const PacketReceiver&) = delete;
    PacketReceiver& operator=(const PacketReceiver&) = delete;
    ~PacketReceiver();

    // Waits until a slab comes, every sender is gone or the deadline passes.
    ReceivedSlab receive_until(std::chrono::steady_clock::time_point deadline);
    ReceivedSlab receive_for(std::chrono::milliseconds wait);
    // Hands a received slab back without a lock of its own: it reaches the
    // senders at the next receive. (Dropping the slab hands it back at once.)
    void give_back(PacketSlab&& slab);
    // Senders see Disconnected from now on; queued packets are freed.
    void release();

private:
    friend PacketChannel make_packet_channel(std::size_t, std::size_t);
    explicit PacketReceiver(std::shared_ptr<detail::PacketQueue> queue);
    std::shared_ptr<detail::PacketQueue> m_queue;
    PacketSlab m_given_back;
};

struct PacketChannel {
    PacketSender sender;
    PacketReceiver receiver;
};

PacketChannel make_packet_channel(std::size_t capacity = packet_channel_capacity,
                                  std::size_t byte_budget = packet_channel_byte_budget);

} // namespace zv
