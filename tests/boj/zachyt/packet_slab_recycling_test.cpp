// Slabs are recycled: once the road runs, the consuming thread neither
// allocates nor frees, and the source allocates no more slabs than are in
// flight. Counted by replacing the global allocator in this test program.
#include "boj/zachyt/packet_channel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

std::atomic<bool> g_counting{false};
thread_local bool t_consumer = false;
std::atomic<std::uint64_t> g_consumer_allocations{0};
std::atomic<std::uint64_t> g_consumer_frees{0};
std::atomic<std::uint64_t> g_source_allocations{0};

void note_allocation()
{
    if (!g_counting.load(std::memory_order_relaxed))
        return;
    (t_consumer ? g_consumer_allocations : g_source_allocations).fetch_add(1, std::memory_order_relaxed);
}

} // namespace

void* operator new(std::size_t size)
{
    note_allocation();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept
{
    if (p && t_consumer && g_counting.load(std::memory_order_relaxed))
        g_consumer_frees.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace zv {
namespace {

TEST(PacketSlabs, AreRecycledAndNeverFreedOnTheConsumingThread)
{
    auto channel = make_packet_channel();
    constexpr int slabs = 20'000;
    std::atomic<int> received{0};
    std::atomic<std::uint64_t> packets{0};

    g_counting = true;
    std::thread consumer([&] {
        t_consumer = true;
        for (;;) {
            ReceivedSlab got = channel.receiver.receive_for(std::chrono::seconds(10));
            if (got.status != ReceivedSlab::Status::Packets)
                break;
            packets += got.slab.size();
            ++received;
            // `got` goes here: its slab back to the senders.
        }
        // The thread's own start-up state is freed after this.
        t_consumer = false;
    });
    std::thread source([sender = std::move(channel.sender)]() mutable {
        PacketSlab slab = sender.take_slab();
        for (int s = 0; s < slabs; ++s) {
            for (int k = 0; k < 100; ++k) {
                auto room = slab.room(1400);
                room[0] = static_cast<std::uint8_t>(k);
                slab.commit(1400, 0, 0, 1);
            }
            while (sender.try_send(slab) == SendOutcome::Full)
                std::this_thread::yield();
        }
    });
    source.join();
    consumer.join();
    g_counting = false;

    EXPECT_EQ(packets.load(), std::uint64_t{slabs} * 100);
    EXPECT_EQ(g_consumer_frees.load(), 0u) << "frees";
    EXPECT_EQ(g_consumer_allocations.load(), 0u) << "allocations";
    // Each new slab is two allocations (bytes and records, plus the holder);
    // far fewer slabs than were sent ever exist.
    EXPECT_LT(g_source_allocations.load(), std::uint64_t{slabs} / 20);
}

} // namespace
} // namespace zv
