#include "boj/zachyt/packet_channel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zv {
namespace {

using namespace std::chrono_literals;
using Status = ReceivedPacket::Status;

CapturedPacket packet_of(std::size_t bytes, std::uint64_t index = 0)
{
    return CapturedPacket{std::vector<std::uint8_t>(bytes, 0xAB), index, 1'700'000'000'000'000u + index, 101};
}

TEST(PacketChannel, RefusesBeyondItsEntriesAndTakesAgainOnceDrained)
{
    auto channel = make_packet_channel(3, 1 << 20);
    for (std::uint64_t i = 0; i < 3; ++i)
        EXPECT_EQ(channel.sender.try_send(packet_of(10, i)), SendOutcome::Sent);
    EXPECT_EQ(channel.sender.try_send(packet_of(10, 99)), SendOutcome::Full);

    // First in, first out, with every field intact.
    auto first = channel.receiver.receive_for(0ms);
    ASSERT_EQ(first.status, Status::Packet);
    EXPECT_EQ(first.packet.source_index, 0u);
    EXPECT_EQ(first.packet.capture_time, 1'700'000'000'000'000u);
    EXPECT_EQ(first.packet.link_type, 101u);
    EXPECT_EQ(first.packet.data.size(), 10u);

    EXPECT_EQ(channel.sender.try_send(packet_of(10, 3)), SendOutcome::Sent);
    for (std::uint64_t expected : {1u, 2u, 3u})
        EXPECT_EQ(channel.receiver.receive_for(0ms).packet.source_index, expected);
    EXPECT_EQ(channel.receiver.receive_for(0ms).status, Status::TimedOut);
}

TEST(PacketChannel, ByteBudgetRefusesLargePacketsUntilBytesAreReceived)
{
    auto channel = make_packet_channel(100, 1000);
    EXPECT_EQ(channel.sender.try_send(packet_of(600)), SendOutcome::Sent);
    EXPECT_EQ(channel.sender.try_send(packet_of(401)), SendOutcome::Full);
    EXPECT_EQ(channel.sender.try_send(packet_of(400)), SendOutcome::Sent);
    EXPECT_EQ(channel.sender.try_send(packet_of(1)), SendOutcome::Full);

    ASSERT_EQ(channel.receiver.receive_for(0ms).packet.data.size(), 600u);
    EXPECT_EQ(channel.sender.try_send(packet_of(600)), SendOutcome::Sent);
}

TEST(PacketChannel, TheDefaultsAreEightThousandEntriesAndABoundedByteBudget)
{
    auto channel = make_packet_channel();
    for (std::size_t i = 0; i < packet_channel_capacity; ++i)
        ASSERT_EQ(channel.sender.try_send(packet_of(1)), SendOutcome::Sent) << i;
    EXPECT_EQ(channel.sender.try_send(packet_of(1)), SendOutcome::Full);

    // 256 full snapshots of 256 KiB reach the budget long before the entries run out.
    auto big = make_packet_channel();
    std::size_t taken = 0;
    while (big.sender.try_send(packet_of(0x40000)) == SendOutcome::Sent)
        ++taken;
    EXPECT_EQ(taken, packet_channel_byte_budget / 0x40000);
}

TEST(PacketChannel, ReceiverSeesDisconnectOnlyAfterTheLastSenderAndTheQueueAreGone)
{
    auto channel = make_packet_channel(8, 1 << 20);
    PacketSender copy = channel.sender;
    EXPECT_EQ(copy.try_send(packet_of(5, 7)), SendOutcome::Sent);
    channel.sender.release();
    EXPECT_EQ(channel.receiver.receive_for(0ms).status, Status::Packet);
    EXPECT_EQ(channel.receiver.receive_for(0ms).status, Status::TimedOut); // one sender is left

    {
        PacketSender moved = std::move(copy);
        EXPECT_EQ(moved.try_send(packet_of(5, 8)), SendOutcome::Sent);
    }
    // Queued packets still come out after the last sender went.
    auto last = channel.receiver.receive_for(0ms);
    ASSERT_EQ(last.status, Status::Packet);
    EXPECT_EQ(last.packet.source_index, 8u);
    EXPECT_EQ(channel.receiver.receive_for(1s).status, Status::Disconnected);
}

TEST(PacketChannel, SendersSeeDisconnectWhenTheReceiverIsGone)
{
    auto channel = make_packet_channel(8, 1 << 20);
    EXPECT_EQ(channel.sender.try_send(packet_of(5)), SendOutcome::Sent);
    channel.receiver.release();
    EXPECT_EQ(channel.sender.try_send(packet_of(5)), SendOutcome::Disconnected);
    PacketSender copy = channel.sender;
    EXPECT_EQ(copy.try_send(packet_of(5)), SendOutcome::Disconnected);
}

TEST(PacketChannel, AWaitingReceiverWakesForAPacketAndForTheLastSendersGoing)
{
    auto channel = make_packet_channel(8, 1 << 20);
    PacketSender sender = std::move(channel.sender);
    std::thread producer([&sender] {
        std::this_thread::sleep_for(20ms);
        (void)sender.try_send(packet_of(3, 42));
        std::this_thread::sleep_for(20ms);
        sender.release();
    });
    auto start = std::chrono::steady_clock::now();
    auto got = channel.receiver.receive_for(10s);
    auto gone = channel.receiver.receive_for(10s);
    auto waited = std::chrono::steady_clock::now() - start;
    producer.join();
    ASSERT_EQ(got.status, Status::Packet);
    EXPECT_EQ(got.packet.source_index, 42u);
    EXPECT_EQ(gone.status, Status::Disconnected);
    EXPECT_LT(waited, 5s);
}

TEST(PacketChannel, ADeadlineWithoutPacketsTimesOut)
{
    auto channel = make_packet_channel(8, 1 << 20);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(channel.receiver.receive_until(start + 30ms).status, Status::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

} // namespace
} // namespace zv
