// The capture threads' side of the packet channel must never hold up a
// receive loop: an offer is one lock per slab, full or not.

#include "boj/zachyt/packet_channel.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

zv::CapturedPacket typical_packet()
{
    return zv::CapturedPacket{std::vector<std::uint8_t>(1500, 0x45), 0, 1'700'000'000'000'000u, 101};
}

void OfferAndReceive(benchmark::State& state)
{
    auto channel = zv::make_packet_channel();
    for (auto _ : state) {
        // Building the 1500-byte packet is part of the timed work. The channel is emptied on each
        // turn, so it does not fill up.
        benchmark::DoNotOptimize(channel.sender.try_send(typical_packet()));
        benchmark::DoNotOptimize(channel.receiver.receive_for(std::chrono::milliseconds(0)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(OfferAndReceive);

// A source's usual turn: a slab of 100 packets written in place, sent, taken.
void SlabOfHundredPackets(benchmark::State& state)
{
    auto channel = zv::make_packet_channel();
    zv::PacketSlab slab = channel.sender.take_slab();
    for (auto _ : state) {
        for (int k = 0; k < 100; ++k) {
            auto room = slab.room(1500);
            // Only the first byte is written, so the copying of 150,000 bytes per slab stays out
            // of the figure.
            room[0] = 0x45;
            slab.commit(1500, 0, 1'700'000'000'000'000u, 101);
        }
        benchmark::DoNotOptimize(channel.sender.try_send(slab));
        benchmark::DoNotOptimize(channel.receiver.receive_for(std::chrono::milliseconds(0)));
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(SlabOfHundredPackets);

void OfferToAFullChannel(benchmark::State& state)
{
    // Room for one offer only: the one made here fills the channel, nothing is received, and so
    // each timed offer meets a full channel.
    auto channel = zv::make_packet_channel(1);
    (void)channel.sender.try_send(typical_packet());
    for (auto _ : state)
        benchmark::DoNotOptimize(channel.sender.try_send(typical_packet()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(OfferToAFullChannel);

// Several capture threads offering while the processing thread drains.
void ManySendersOneReceiver(benchmark::State& state)
{
    const int senders = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto channel = zv::make_packet_channel();
        constexpr int per_sender = 20000;
        std::vector<std::thread> threads;
        for (int s = 0; s < senders; ++s) {
            threads.emplace_back([sender = channel.sender] {
                const auto packet = typical_packet();
                zv::PacketSlab slab = sender.take_slab();
                for (int i = 0; i < per_sender; ++i) {
                    // A failed append means a full slab. If it cannot be sent, its packets are
                    // thrown away to let the thread go on; the packet that did not fit then goes
                    // into the emptied slab.
                    if (!slab.append(packet)) {
                        if (sender.try_send(slab) != zv::SendOutcome::Sent)
                            slab.clear();
                        (void)slab.append(packet);
                    }
                }
                (void)sender.try_send(slab);
            });
        }
        // The threads hold copies of the sender. With this one released, the channel closes when
        // the last thread ends, and the loop below stops without waiting out its second.
        channel.sender.release();
        std::size_t received = 0;
        for (;;) {
            auto got = channel.receiver.receive_for(std::chrono::seconds(1));
            if (got.status != zv::ReceivedSlab::Status::Packets)
                break;
            received += got.slab.size();
        }
        for (auto& t : threads)
            t.join();
        // Set anew on each iteration, so it shows the last one. Four senders offer 80,000 packets;
        // a smaller figure means that slabs were turned away.
        state.counters["received"] = static_cast<double>(received);
    }
}
BENCHMARK(ManySendersOneReceiver)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
