/*
 * Tests the bounded channel that carries packets from capture threads to one receiver. Packets
 * travel in slabs, and a send is checked against two limits, the number of packets and the sum of
 * their bytes; a full channel refuses at once and does not wait. Receiving frees room again and
 * can wait up to a deadline. Either side learns when the other is gone, but the receiver gets the
 * queued packets first. The last test runs a real producer thread against the receiver to check
 * order and content.
 */
#include "boj/zachyt/packet_channel.hpp"

#include "podpora/channel_packets.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zv {
namespace {

using namespace std::chrono_literals;
using Status = ReceivedSlab::Status;
using test::receive_packet;

// The index goes into both the source index and the capture time, so a packet that comes out can
// be told from the others.
CapturedPacket packet_of(std::size_t bytes, std::uint64_t index = 0)
{
    return CapturedPacket{std::vector<std::uint8_t>(bytes, 0xAB), index, 1'700'000'000'000'000u + index, 101};
}

TEST(PacketChannel, RefusesBeyondItsEntriesAndTakesAgainOnceDrained)
{
    auto channel = make_packet_channel(3, 1 << 20);
    for (std::uint64_t i = 0; i < 3; ++i)
        EXPECT_EQ(channel.sender.try_send(packet_of(10, i)), SendOutcome::Sent);
    // The refused packet must leave no trace: index 99 doesn't turn up among those received below.
    EXPECT_EQ(channel.sender.try_send(packet_of(10, 99)), SendOutcome::Full);

    // First in, first out, with every field intact.
    auto first = receive_packet(channel.receiver, 0ms);
    ASSERT_EQ(first.status, Status::Packets);
    EXPECT_EQ(first.packet.source_index, 0u);
    EXPECT_EQ(first.packet.capture_time, 1'700'000'000'000'000u);
    EXPECT_EQ(first.packet.link_type, 101u);
    EXPECT_EQ(first.packet.data.size(), 10u);

    // One packet was taken out, so exactly one place is free.
    EXPECT_EQ(channel.sender.try_send(packet_of(10, 3)), SendOutcome::Sent);
    for (std::uint64_t expected : {1u, 2u, 3u})
        EXPECT_EQ(receive_packet(channel.receiver, 0ms).packet.source_index, expected);
    EXPECT_EQ(receive_packet(channel.receiver, 0ms).status, Status::TimedOut);
}

TEST(PacketChannel, ByteBudgetRefusesLargePacketsUntilBytesAreReceived)
{
    auto channel = make_packet_channel(100, 1000);
    EXPECT_EQ(channel.sender.try_send(packet_of(600)), SendOutcome::Sent);
    // 600 + 401 is one byte over the budget of 1000, while 600 + 400 meets it exactly and is
    // accepted. After that even a single byte is refused.
    EXPECT_EQ(channel.sender.try_send(packet_of(401)), SendOutcome::Full);
    EXPECT_EQ(channel.sender.try_send(packet_of(400)), SendOutcome::Sent);
    EXPECT_EQ(channel.sender.try_send(packet_of(1)), SendOutcome::Full);

    ASSERT_EQ(receive_packet(channel.receiver, 0ms).packet.data.size(), 600u);
    // Receiving the first packet gave back its 600 bytes; with the 400 still queued the budget is
    // full again.
    EXPECT_EQ(channel.sender.try_send(packet_of(600)), SendOutcome::Sent);
}

TEST(PacketChannel, TheDefaultsAreEightThousandEntriesAndABoundedByteBudget)
{
    auto channel = make_packet_channel();
    // One-byte packets use up the entries long before the bytes.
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
    // A copy counts as a sender of its own, so releasing the original doesn't disconnect the
    // channel.
    PacketSender copy = channel.sender;
    EXPECT_EQ(copy.try_send(packet_of(5, 7)), SendOutcome::Sent);
    channel.sender.release();
    EXPECT_EQ(receive_packet(channel.receiver, 0ms).status, Status::Packets);
    EXPECT_EQ(receive_packet(channel.receiver, 0ms).status, Status::TimedOut); // one sender is left

    {
        // Moving passes the place on and adds none. The emptied copy stays in scope to the end of
        // the test, yet the channel counts as disconnected once this block closes.
        PacketSender moved = std::move(copy);
        EXPECT_EQ(moved.try_send(packet_of(5, 8)), SendOutcome::Sent);
    }
    // Queued packets still come out after the last sender went.
    auto last = receive_packet(channel.receiver, 0ms);
    ASSERT_EQ(last.status, Status::Packets);
    EXPECT_EQ(last.packet.source_index, 8u);
    // The answer has to be Disconnected and not TimedOut, although a whole second was allowed.
    EXPECT_EQ(receive_packet(channel.receiver, 1s).status, Status::Disconnected);
}

TEST(PacketChannel, SendersSeeDisconnectWhenTheReceiverIsGone)
{
    auto channel = make_packet_channel(8, 1 << 20);
    EXPECT_EQ(channel.sender.try_send(packet_of(5)), SendOutcome::Sent);
    channel.receiver.release();
    // The queue still has room; the receiver's going alone decides. A sender copied afterwards
    // learns the same.
    EXPECT_EQ(channel.sender.try_send(packet_of(5)), SendOutcome::Disconnected);
    PacketSender copy = channel.sender;
    EXPECT_EQ(copy.try_send(packet_of(5)), SendOutcome::Disconnected);
}

TEST(PacketChannel, AWaitingReceiverWakesForAPacketAndForTheLastSendersGoing)
{
    auto channel = make_packet_channel(8, 1 << 20);
    // Moved, not copied, so that the release in the thread is that of the last sender.
    PacketSender sender = std::move(channel.sender);
    std::thread producer([&sender] {
        // The pauses give the receiver time to be waiting already when the packet arrives and when
        // the sender goes.
        std::this_thread::sleep_for(20ms);
        (void)sender.try_send(packet_of(3, 42));
        std::this_thread::sleep_for(20ms);
        sender.release();
    });
    auto start = std::chrono::steady_clock::now();
    auto got = receive_packet(channel.receiver, 10s);
    auto gone = receive_packet(channel.receiver, 10s);
    auto waited = std::chrono::steady_clock::now() - start;
    // Joined before the first ASSERT, since leaving the test with a running std::thread object
    // would end the whole program.
    producer.join();
    ASSERT_EQ(got.status, Status::Packets);
    EXPECT_EQ(got.packet.source_index, 42u);
    EXPECT_EQ(gone.status, Status::Disconnected);
    // Well below the 10 s allowed to each call, so neither can have returned by running into its
    // deadline.
    EXPECT_LT(waited, 5s);
}

TEST(PacketChannel, ADeadlineWithoutPacketsTimesOut)
{
    auto channel = make_packet_channel(8, 1 << 20);
    auto start = std::chrono::steady_clock::now();
    // The sender is still held by the channel object, so the answer is TimedOut and not
    // Disconnected.
    EXPECT_EQ(channel.receiver.receive_until(start + 30ms).status, Status::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

TEST(PacketChannel, ASlabGoesWholeOrNotAtAll)
{
    auto channel = make_packet_channel(10, 1 << 20);
    PacketSlab slab = channel.sender.take_slab();
    // Eleven packets can't fit into ten entries even when the channel is empty, so the whole slab
    // is refused and not cut to fit.
    for (std::uint64_t i = 0; i < 11; ++i)
        ASSERT_TRUE(slab.append(packet_of(10, i)));
    EXPECT_EQ(channel.sender.try_send(slab), SendOutcome::Full);
    ASSERT_EQ(slab.size(), 11u); // still the sender's, to drop and count

    PacketSlab fits = channel.sender.take_slab();
    for (std::uint64_t i = 0; i < 10; ++i)
        ASSERT_TRUE(fits.append(packet_of(10, i)));
    // Exactly ten fit, which also shows that the refused slab used up no entries.
    EXPECT_EQ(channel.sender.try_send(fits), SendOutcome::Sent);
    EXPECT_TRUE(fits.empty()); // a fresh slab to fill
    auto got = channel.receiver.receive_for(0ms);
    ASSERT_EQ(got.status, Status::Packets);
    ASSERT_EQ(got.slab.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(got.slab[i].source_index, i);
}

TEST(PacketChannel, AJumboPacketGetsASlabOfItsOwnSize)
{
    auto channel = make_packet_channel();
    PacketSlab slab = channel.sender.take_slab();
    ASSERT_TRUE(slab.append(packet_of(100, 1)));
    // The slab already holds 100 bytes, and an oversized packet isn't added to a used slab. The
    // same packet is accepted below, once sending has left an empty one.
    EXPECT_FALSE(slab.append(packet_of(packet_slab_bytes + 1, 2))); // the slab must go first
    ASSERT_EQ(channel.sender.try_send(slab), SendOutcome::Sent);
    ASSERT_TRUE(slab.append(packet_of(packet_slab_bytes + 1, 2)));
    ASSERT_EQ(channel.sender.try_send(slab), SendOutcome::Sent);
    EXPECT_EQ(receive_packet(channel.receiver, 0ms).packet.data.size(), 100u);
    auto jumbo = receive_packet(channel.receiver, 0ms);
    ASSERT_EQ(jumbo.status, Status::Packets);
    EXPECT_EQ(jumbo.packet.data, std::vector<std::uint8_t>(packet_slab_bytes + 1, 0xAB));
}

// Slabs of every size from a sender thread: every packet arrives once, in
// order and intact, and a slab is never refused while the budget has room.
TEST(PacketChannel, PacketsKeepTheirOrderAcrossSlabsAndThreads)
{
    auto channel = make_packet_channel();
    constexpr std::uint64_t total = 200'000;
    // The thread's function owns the only sender. When it ends, the sender goes with it, and that
    // ends the receiving loop below.
    std::thread producer([sender = std::move(channel.sender)]() mutable {
        PacketSlab slab = sender.take_slab();
        std::uint64_t i = 0;
        while (i < total) {
            // Batches run from 1 to 300 packets and sizes from 1 to 1500 bytes: i = 0 gives one
            // byte, i = 1 gives 1 + 7919 % 1500 = 420.
            const std::size_t batch = 1 + i % 300;
            for (std::size_t k = 0; k < batch && i < total; ++k, ++i) {
                const std::size_t size = 1 + (i * 7919) % 1500;
                // An empty span means that the slab has no room for this packet. The break skips
                // the increment of i, so the same packet opens the next slab and none is lost.
                std::span<std::uint8_t> room = slab.room(size);
                if (room.empty())
                    break;
                // Byte b holds the low 8 bits of i + b, so the last one is i + size - 1, which the
                // receiver works out again from the expected index.
                for (std::size_t b = 0; b < size; ++b)
                    room[b] = static_cast<std::uint8_t>(i + b);
                slab.commit(size, i, i * 10, 1);
            }
            // A refused slab is kept and offered again, which preserves the order. An answer other
            // than Full ends the wait.
            while (sender.try_send(slab) == SendOutcome::Full)
                std::this_thread::yield();
        }
    });
    std::uint64_t expected = 0;
    bool intact = true;
    for (;;) {
        auto got = channel.receiver.receive_for(10s);
        if (got.status != Status::Packets)
            break;
        for (std::size_t k = 0; k < got.slab.size(); ++k, ++expected) {
            const PacketView p = got.slab[k];
            // Collected in one flag and reported once, not 200,000 times. The size is compared
            // before data.back() is read, so back() isn't called on an empty packet.
            intact = intact && p.source_index == expected && p.capture_time == expected * 10
                     && p.data.size() == 1 + (expected * 7919) % 1500
                     && p.data.back() == static_cast<std::uint8_t>(expected + p.data.size() - 1);
        }
    }
    producer.join();
    // The loop also ends on a time-out, so the total is what shows that no packet is missing at
    // the end.
    EXPECT_EQ(expected, total);
    EXPECT_TRUE(intact);
}

} // namespace
} // namespace zv
