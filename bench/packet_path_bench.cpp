// Packet decoding, and reassembly plus framing of a synced game flow and of a
// foreign flow that never syncs.
#include "boj/ramec/packet_path.hpp"
#include "podpora/game_frame_builder.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using zv::test::Bytes;
// Measures decoding a single packet, and separately feeds two synthetic streams of about 4 MiB
// through a PacketPath. The streams are built once and cut into TCP segments by run_flow, which
// replays them in a circle for as long as the benchmark runs. Both flows share that loop, so their
// figures differ only by content.
constexpr std::uint64_t kStartMs = 1'700'000'000'000;

void put(Bytes& out, const Bytes& frame) { out.insert(out.end(), frame.begin(), frame.end()); }

// About 4 MiB of 20..200-byte messages with a time sync now and then.
Bytes game_stream()
{
    std::mt19937 rng(3);
    Bytes s;
    int i = 0;
    while (s.size() < (4u << 20)) {
        // Frames 0, 50, 100 and so on are time syncs, so the stream opens with one.
        if (i++ % 50 == 0) {
            put(s, zv::test::time_sync_frame(static_cast<std::int64_t>(kStartMs)));
            continue;
        }
        Bytes p(20 + rng() % 181);
        // Payload bytes stay within 0x40..0x7F, so no payload contains a zero byte.
        for (auto& b : p)
            b = static_cast<std::uint8_t>(0x40 + rng() % 64);
        put(s, zv::test::game_frame(static_cast<std::uint16_t>(0x0438 + rng() % 8), p));
    }
    return s;
}

Bytes foreign_stream()
{
    std::mt19937 rng(4);
    Bytes s(4u << 20);
    for (auto& b : s)
        b = static_cast<std::uint8_t>(rng() | 0x01); // no zero byte, so never the sync pattern
    return s;
}

zv::TcpSegment segment_of(const Bytes& stream, std::size_t at, std::size_t size, std::uint32_t sequence)
{
    zv::TcpSegment s;
    s.kind = zv::SegmentKind::Data;
    // A view, not a copy: the stream must outlive the segment.
    s.payload = std::span<const std::uint8_t>(stream).subspan(at, size);
    s.sequence = sequence;
    s.source_address = {10, 0, 0, 2};
    s.source_port = 50000;
    s.destination_address = {10, 0, 0, 1};
    s.destination_port = 7777;
    return s;
}

void run_flow(benchmark::State& state, const Bytes& stream)
{
    constexpr std::size_t kSegment = 1400;
    zv::PacketPath path;
    std::vector<zv::TimedMessageView> dispatched; // as the processing loop takes them
    std::uint32_t sequence = 1000;
    std::size_t at = 0;
    std::uint64_t bytes = 0;
    std::uint64_t messages = 0;
    for (auto _ : state) {
        // The last segment of a pass is shorter: 4 MiB leaves 1304 bytes after 2995 full ones.
        const std::size_t n = std::min(kSegment, stream.size() - at);
        path.take_segment(segment_of(stream, at, n, sequence), 0, kStartMs, dispatched);
        // Keeps counting when the stream restarts, so the path sees one continuous connection;
        // unsigned overflow wraps as TCP sequence numbers do.
        sequence += static_cast<std::uint32_t>(n);
        // The game stream ends on a whole frame, so going back to the start does not break the
        // framing.
        at = (at + n) % stream.size();
        bytes += n;
        messages += dispatched.size();
        dispatched.clear();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["messages/s"] = benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kIsRate);
}

void BM_SyncedFlow(benchmark::State& state)
{
    // Static because the library may call this function several times while settling on an
    // iteration count.
    static const Bytes stream = game_stream();
    run_flow(state, stream);
}

void BM_ForeignFlow(benchmark::State& state)
{
    static const Bytes stream = foreign_stream();
    run_flow(state, stream);
}

Bytes ethernet_packet()
{
    Bytes p = {2, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 2, 0x08, 0x00};
    // IP header, TCP header and payload: 1440, stored high byte first as 0x05 0xA0.
    const std::size_t total = 20 + 20 + 1400;
    const Bytes ip = {0x45, 0, static_cast<std::uint8_t>(total >> 8), static_cast<std::uint8_t>(total), 0, 1, 0x40, 0, 64, 6, 0, 0,
        10, 0, 0, 2, 10, 0, 0, 1};
    // Same ports and first sequence number as the flows above: 0xC350 is 50000, 0x1E61 is 7777,
    // 0x03E8 is 1000. 0x50 means a 20-byte header without options, 0x18 is PSH and ACK.
    const Bytes tcp = {0xC3, 0x50, 0x1E, 0x61, 0, 0, 0x03, 0xE8, 0, 0, 0, 0, 0x50, 0x18, 0xFF, 0xFF, 0, 0, 0, 0};
    p.insert(p.end(), ip.begin(), ip.end());
    p.insert(p.end(), tcp.begin(), tcp.end());
    p.resize(p.size() + 1400, 0x41);
    return p;
}

void BM_DecodeTcpPacket(benchmark::State& state)
{
    const Bytes packet = ethernet_packet();
    for (auto _ : state) {
        zv::TcpSegment s = zv::decode_tcp_packet(zv::kLinkEthernet, packet);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

} // namespace

BENCHMARK(BM_DecodeTcpPacket);
BENCHMARK(BM_SyncedFlow);
BENCHMARK(BM_ForeignFlow);
