#pragma once
// The packet channel read one packet at a time, as most tests want it: the
// packets of a received slab are handed out in order, with owned bytes.

#include "boj/zachyt/packet_channel.hpp"

#include <chrono>

namespace zv::test {

struct ReceivedPacket {
    using Status = ReceivedSlab::Status;
    Status status = Status::TimedOut;
    CapturedPacket packet; // filled only for Status::Packets
};

// The rest of a slab waits for the next call with the same receiver.
ReceivedPacket receive_packet(PacketReceiver& receiver, std::chrono::milliseconds wait);

CapturedPacket owned_packet(const PacketView& view);

} // namespace zv::test
