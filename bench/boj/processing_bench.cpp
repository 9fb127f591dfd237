// The processing thread's per-packet path, whole: channel, decoding, flows,
// framing, dispatch, ticks. Foreign TCP traffic in packets/s, a game stream
// in bytes/s; the whole road across threads (a source thread filling slabs,
// the real channel, the real processing thread); crafted traffic against
// ordinary traffic per byte; and the replay of a generated 1 GiB pcap as
// zv-prehraj --rychle runs it.
#include "boj/zpracovani/capture_consumer.hpp"
#include "boj/zpracovani/replay.hpp"
#include "podpora/game_frame_builder.hpp"
#include "podpora/road_captures.hpp"
#include "podpora/tcp_packet_builder.hpp"
#include "spolecne/udalosti.hpp"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <thread>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zv::test::Bytes;
// Capture times are in microseconds; the time syncs carry the same moment divided by 1000, in
// milliseconds.
constexpr std::uint64_t kStartUs = 1'700'000'000'000'000;

// A TCP packet from 10.0.x.y (x.y = src_host) to 10.0.0.1.
Bytes ipv4_tcp(std::uint32_t src_host, std::uint16_t sport, std::uint16_t dport, std::uint32_t seq, const Bytes& payload)
{
    zv::test::TcpPacketSpec spec;
    // The low three bytes of src_host become the last three of the address: 1099 is 4 * 256 + 75
    // and gives 10.0.4.75.
    spec.source = {{10, static_cast<std::uint8_t>(src_host >> 16), static_cast<std::uint8_t>(src_host >> 8),
                    static_cast<std::uint8_t>(src_host)},
                   sport};
    spec.destination = {{10, 0, 0, 1}, dport};
    spec.sequence = seq;
    spec.payload = payload;
    return zv::test::ipv4_tcp_packet(spec);
}

void put(Bytes& out, const Bytes& frame) { out.insert(out.end(), frame.begin(), frame.end()); }

// A game stream of 20..200-byte messages with a time sync now and then.
Bytes game_stream(std::size_t size)
{
    std::mt19937 rng(3);
    Bytes s;
    for (int k = 0; k < 3; ++k)
        put(s, zv::test::time_sync_frame(static_cast<std::int64_t>(kStartUs / 1000)));
    int i = 0;
    // The size is checked between frames, so the stream ends on a whole frame and may be longer
    // than asked; the callers work with its real size.
    while (s.size() < size) {
        // Turn 0 is a sync as well, so the stream starts with four; after that, 49 messages lie
        // between two syncs.
        if (i++ % 50 == 0) {
            put(s, zv::test::time_sync_frame(static_cast<std::int64_t>(kStartUs / 1000)));
            continue;
        }
        Bytes p(20 + rng() % 181);
        for (auto& b : p)
            b = static_cast<std::uint8_t>(0x40 + rng() % 64);
        put(s, zv::test::game_frame(static_cast<std::uint16_t>(0x0438 + rng() % 8), p));
    }
    return s;
}

// The game connection's packets: the stream cut into segments of `segment` bytes.
std::vector<zv::CapturedPacket> game_packets(const Bytes& stream, std::size_t segment = 1400)
{
    std::vector<zv::CapturedPacket> out;
    // The sequence number grows by the payload length, so the segments join without a gap: 3000
    // bytes give segments of 1400, 1400 and 200 at 1000, 2400 and 3800. The cuts ignore message
    // borders, so a message can run over two packets.
    std::uint32_t seq = 1000;
    for (std::size_t at = 0; at < stream.size(); at += segment) {
        Bytes payload(stream.begin() + static_cast<std::ptrdiff_t>(at),
                      stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), at + segment)));
        out.push_back({ipv4_tcp(2, 50000, 7777, seq, payload), 0, kStartUs + out.size(), 101});
        seq += static_cast<std::uint32_t>(payload.size());
    }
    return out;
}

// Traffic of 1000 other connections: small segments that never sync.
std::vector<zv::CapturedPacket> foreign_packets(std::size_t count)
{
    std::mt19937 rng(4);
    std::vector<std::uint32_t> seq(1000, 1);
    std::vector<zv::CapturedPacket> out;
    for (std::size_t i = 0; i < count; ++i) {
        Bytes payload(40 + rng() % 80);
        // Setting the lowest bit makes each byte odd, so no zero byte occurs.
        for (auto& b : payload)
            b = static_cast<std::uint8_t>(rng() | 1);
        std::size_t c = i % 1000;
        out.push_back({ipv4_tcp(static_cast<std::uint32_t>(100 + c), static_cast<std::uint16_t>(20000 + c), 443, seq[c],
                                payload),
                       0, kStartUs + i, 101});
        seq[c] += static_cast<std::uint32_t>(payload.size());
    }
    return out;
}

class NullEmitter final : public zv::EventEmitter {
public:
    void emit(std::string_view, std::string) override {}
};

// Hands the prepared packets through the channel as fast as the thread takes them, then stops the run.
class FeedingClock final : public zv::ProcessingClock {
public:
    FeedingClock(std::vector<zv::CapturedPacket> packets, zv::PacketSender sender, zv::StopFlag stop)
        : m_packets(std::move(packets)), m_sender(std::move(sender)), m_stop(std::move(stop)),
          m_real(zv::steady_processing_clock())
    {
    }
    std::uint64_t now_ms() override { return m_real->now_ms(); }
    // The consumer calls this on its own thread: each call puts one packet into the channel and
    // then receives, so a single thread plays source and receiver and the channel does not fill.
    zv::ReceivedSlab receive(zv::PacketReceiver& receiver, std::uint64_t deadline_ms) override
    {
        // The last packet was handed over in an earlier call, so the stop flag is raised here,
        // from within the consumer's own turn, and a default slab result is returned.
        if (m_next == m_packets.size()) {
            m_stop->store(true);
            return {};
        }
        (void)m_sender.try_send(m_packets[m_next++]);
        // The real clock's receive, so the timed turn is the production turn.
        return m_real->receive(receiver, deadline_ms);
    }

private:
    std::vector<zv::CapturedPacket> m_packets;
    std::size_t m_next = 0;
    // This copy keeps the channel open after run_batch and seconds_of_batch release theirs.
    zv::PacketSender m_sender;
    zv::StopFlag m_stop;
    std::shared_ptr<zv::ProcessingClock> m_real;
};

// Each iteration gets a new Boj and channel, so no state from the last pass over the same packets
// is carried in. A stream_bytes of 0 leaves out the MB/s counter.
void run_batch(benchmark::State& state, const std::vector<zv::CapturedPacket>& batch, std::uint64_t stream_bytes)
{
    const fs::path dir = fs::temp_directory_path() / "zv-processing-bench";
    fs::create_directories(dir);
    std::uint64_t packets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto boj = std::make_unique<zv::Boj>(zv::BojSetup{dir / "nahravky-boje", dir / "historie-boje.json", {}, {}});
        auto stop = std::make_shared<std::atomic<bool>>(false);
        auto channel = zv::make_packet_channel();
        auto clock = std::make_shared<FeedingClock>(batch, channel.sender, stop);
        channel.sender.release();
        auto start = zv::consumer_start_for(*boj, std::move(channel.receiver), stop,
                                            std::make_shared<std::atomic<std::uint64_t>>(0), "npcap",
                                            std::make_shared<NullEmitter>());
        // The feeding clock has to be set before the run; without it nothing would put packets
        // into the channel.
        start.clock = clock;
        boj->running->store(true);
        state.ResumeTiming();
        zv::run_capture_consumer(std::move(start));
        packets += batch.size();
        // The copies of the batch and the parked state are setup, not the packet path.
        state.PauseTiming();
        clock.reset();
        boj.reset();
        state.ResumeTiming();
    }
    state.counters["packets/s"] = benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(stream_bytes * state.iterations()));
    if (stream_bytes > 0)
        state.counters["MB/s"] =
            benchmark::Counter(static_cast<double>(stream_bytes * state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    fs::remove_all(dir);
}

// The road as zv-prehraj --rychle and a live source run it: this thread is the
// source and fills slabs, the processing thread runs on its own.
void run_road(benchmark::State& state, const std::vector<zv::CapturedPacket>& packets, std::uint64_t payload_bytes)
{
    const fs::path dir = fs::temp_directory_path() / "zv-processing-bench-road";
    fs::create_directories(dir);
    std::uint64_t wire = 0;
    for (const auto& p : packets)
        wire += p.data.size();
    for (auto _ : state) {
        state.PauseTiming();
        auto boj = std::make_unique<zv::Boj>(zv::BojSetup{dir / "nahravky-boje", dir / "historie-boje.json", {}, {}});
        auto stop = std::make_shared<std::atomic<bool>>(false);
        auto channel = zv::make_packet_channel();
        zv::PacketSender sender = std::move(channel.sender);
        auto start = zv::consumer_start_for(*boj, std::move(channel.receiver), stop,
                                            std::make_shared<std::atomic<std::uint64_t>>(0), "npcap",
                                            std::make_shared<NullEmitter>());
        boj->running->store(true);
        state.ResumeTiming();
        std::thread processing([start = std::move(start)]() mutable { zv::run_capture_consumer(std::move(start)); });
        zv::PacketSlab slab = sender.take_slab();
        for (const auto& p : packets) {
            if (slab.append(p))
                continue;
            // A full channel is waited out, not counted as a drop, so the whole capture is
            // processed on each iteration. The slab keeps its packets on Full and is offered
            // again.
            while (sender.try_send(slab) == zv::SendOutcome::Full)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            (void)slab.append(p);
        }
        while (sender.try_send(slab) == zv::SendOutcome::Full)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        slab = zv::PacketSlab{};
        // The stop flag is not raised here; the closed channel is what ends the consumer. The
        // sender must therefore go before the join, which would otherwise not return.
        sender.release();
        processing.join();
        state.PauseTiming();
        boj.reset();
        state.ResumeTiming();
    }
    state.counters["packets/s"] =
        benchmark::Counter(static_cast<double>(packets.size() * state.iterations()), benchmark::Counter::kIsRate);
    state.counters["payload MB/s"] = benchmark::Counter(
        static_cast<double>(payload_bytes * state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(wire * state.iterations()));
    fs::remove_all(dir);
}

// Half game connection, half foreign connections, in segments of `segment` bytes.
std::vector<zv::CapturedPacket> mixed_packets(std::size_t stream_bytes, std::size_t segment, std::uint64_t& payload)
{
    const Bytes stream = game_stream(stream_bytes);
    auto game = game_packets(stream, segment);
    std::mt19937 rng(5);
    std::vector<std::uint32_t> seq(29, 1);
    std::vector<zv::CapturedPacket> out;
    payload = 0;
    for (std::size_t i = 0; i < game.size(); ++i) {
        // The last game segment may be shorter: with 3000 bytes and segments of 1400, the third
        // adds min(1400, 200) = 200.
        payload += std::min(segment, stream.size() - i * segment);
        out.push_back(std::move(game[i]));
        Bytes noise(segment);
        for (auto& b : noise)
            b = static_cast<std::uint8_t>(rng() | 1);
        // The 29 foreign connections take turns, and each sends full segments. A foreign packet
        // has the same capture time as the game packet before it, so times do not go backwards.
        const std::size_t c = i % 29;
        out.push_back({ipv4_tcp(static_cast<std::uint32_t>(100 + c), static_cast<std::uint16_t>(20000 + c), 443, seq[c],
                                noise),
                       0, kStartUs + i, 101});
        seq[c] += static_cast<std::uint32_t>(segment);
        payload += segment;
    }
    return out;
}

void BM_RoadAcrossThreads1400(benchmark::State& state)
{
    // The payload count has to stand before the packets, whose initialiser fills it. Both are
    // static, so the traffic is built once even if the library calls the function repeatedly to
    // settle on an iteration count.
    static std::uint64_t payload = 0;
    static const auto packets = mixed_packets(128u << 20, 1400, payload);
    run_road(state, packets, payload);
}

void BM_RoadAcrossThreads46(benchmark::State& state)
{
    static std::uint64_t payload = 0;
    // At 46 bytes a segment, 8 MiB of stream make about 182,000 game packets, against about 96,000
    // from 128 MiB at 1400 bytes, so the cost per packet weighs much more here.
    static const auto packets = mixed_packets(8u << 20, 46, payload);
    run_road(state, packets, payload);
}

// Crafted traffic (containers of 262,144 empty messages, 18 segments of
// 60 KB out of order) against the game's ordinary traffic in packets of the
// same size, each through the processing thread as in BM_GameStream;
// interleaved, so that the machine's drift touches both alike.
std::vector<zv::CapturedPacket> captured(const std::vector<zv::test::CraftedPacket>& in, std::uint64_t& bytes)
{
    std::vector<zv::CapturedPacket> out;
    bytes = 0;
    for (const auto& p : in) {
        // These packets carry link type 1, unlike the 101 of the packets made above, and keep the
        // capture times of their generator.
        out.push_back({p.data, 0, p.captured_us, 1});
        bytes += p.data.size();
    }
    return out;
}

// Does the same as one iteration of run_batch but with its own stopwatch, because
// crafted_against_ordinary has to time two batches within one iteration.
double seconds_of_batch(const std::vector<zv::CapturedPacket>& batch)
{
    const fs::path dir = fs::temp_directory_path() / "zv-processing-bench-crafted";
    fs::create_directories(dir);
    auto boj = std::make_unique<zv::Boj>(zv::BojSetup{dir / "nahravky-boje", dir / "historie-boje.json", {}, {}});
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto channel = zv::make_packet_channel();
    auto clock = std::make_shared<FeedingClock>(batch, channel.sender, stop);
    channel.sender.release();
    auto start = zv::consumer_start_for(*boj, std::move(channel.receiver), stop,
                                        std::make_shared<std::atomic<std::uint64_t>>(0), "npcap",
                                        std::make_shared<NullEmitter>());
    start.clock = clock;
    boj->running->store(true);
    const auto t0 = std::chrono::steady_clock::now();
    zv::run_capture_consumer(std::move(start));
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    clock.reset();
    boj.reset();
    fs::remove_all(dir);
    return s;
}

void crafted_against_ordinary(benchmark::State& state, zv::test::CraftedKind kind)
{
    std::uint64_t crafted_bytes = 0, ordinary_bytes = 0;
    const auto crafted = captured(zv::test::crafted_capture(kind, 10), crafted_bytes);
    // The ordinary traffic is requested at the size of the crafted. Its real size is counted
    // apart, and each time is divided by its own byte count.
    const auto ordinary = captured(zv::test::ordinary_game_packets(crafted_bytes), ordinary_bytes);
    double crafted_s = 0, ordinary_s = 0;
    for (auto _ : state) {
        crafted_s += seconds_of_batch(crafted);
        ordinary_s += seconds_of_batch(ordinary);
    }
    const double n = static_cast<double>(state.iterations());
    // Seconds per iteration and byte, times 1e9: a mean of 0.02 s for 10,000,000 bytes is 2 ns/B.
    state.counters["crafted ns/B"] = crafted_s / n / static_cast<double>(crafted_bytes) * 1e9;
    state.counters["ordinary ns/B"] = ordinary_s / n / static_cast<double>(ordinary_bytes) * 1e9;
    // The iteration count cancels out here. A ratio above 1 means that crafted traffic costs more
    // per byte.
    state.counters["ratio"] = (crafted_s / static_cast<double>(crafted_bytes)) / (ordinary_s / static_cast<double>(ordinary_bytes));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in KiB. It is the peak of the whole process so far, so benchmarks run
    // earlier count too.
    state.counters["peak RSS MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_CraftedOnePacket(benchmark::State& state) { crafted_against_ordinary(state, zv::test::CraftedKind::OnePacket); }
void BM_CraftedForeignBurst(benchmark::State& state)
{
    crafted_against_ordinary(state, zv::test::CraftedKind::ForeignBurst);
}
void BM_CraftedGameBurst(benchmark::State& state) { crafted_against_ordinary(state, zv::test::CraftedKind::GameBurst); }

void BM_ForeignTcpPackets(benchmark::State& state)
{
    static const auto batch = foreign_packets(200'000);
    run_batch(state, batch, 0);
}

void BM_GameStream(benchmark::State& state)
{
    static const Bytes stream = game_stream(64u << 20);
    static const auto batch = game_packets(stream);
    run_batch(state, batch, stream.size());
}

// A 1 GiB pcap: the game connection with one foreign packet after every fourth game packet.
const fs::path& replay_file(std::uint64_t& game_bytes, std::uint64_t& packets)
{
    static const fs::path path = fs::temp_directory_path() / "zv-processing-bench-1gib.pcap";
    static std::uint64_t s_game = 0, s_packets = 0;
    static bool made = false;
    // The file is written once per process, and the two totals are kept in statics beside it, so
    // later calls return the same figures.
    if (!made) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        const unsigned char header[24] = {0xD4, 0xC3, 0xB2, 0xA1, 2, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0, 0, 4, 0, 101, 0, 0, 0};
        std::fwrite(header, 1, sizeof header, f);
        const Bytes stream = game_stream(64u << 20);
        const auto game = game_packets(stream);
        const auto foreign = foreign_packets(4096);
        std::uint64_t written = 24;
        std::uint64_t us = kStartUs;
        std::uint32_t seq_shift = 0;
        auto put = [&](const Bytes& data) {
            // Each record is 2 us after the last. The four header fields are seconds, microseconds
            // and the length twice, as nothing is cut off, each stored lowest byte first:
            // 1'700'000'000'000'002 gives 1'700'000'000 and 2.
            us += 2;
            unsigned char rec[16];
            std::uint32_t fields[4] = {static_cast<std::uint32_t>(us / 1'000'000), static_cast<std::uint32_t>(us % 1'000'000),
                                       static_cast<std::uint32_t>(data.size()), static_cast<std::uint32_t>(data.size())};
            for (int i = 0; i < 4; ++i)
                for (int k = 0; k < 4; ++k)
                    rec[i * 4 + k] = static_cast<unsigned char>(fields[i] >> (8 * k));
            std::fwrite(rec, 1, 16, f);
            std::fwrite(data.data(), 1, data.size(), f);
            written += 16 + data.size();
            ++s_packets;
        };
        std::size_t fi = 0;
        // The 64 MiB stream again and again, its sequence numbers carried on.
        while (written < (1ull << 30)) {
            // The limit is checked before each game packet, so the file ends at or a little above
            // 1 GiB, usually in the middle of a pass.
            for (std::size_t i = 0; i < game.size() && written < (1ull << 30); ++i) {
                // A copy, since the packet is patched and the next pass needs its first sequence
                // number again.
                Bytes data = game[i].data;
                // The sequence number begins at byte 24: 20 bytes of IPv4 header and 4 into the
                // TCP header, highest byte first.
                std::uint32_t seq = (std::uint32_t{data[24]} << 24 | std::uint32_t{data[25]} << 16
                                     | std::uint32_t{data[26]} << 8 | data[27]) + seq_shift;
                data[24] = static_cast<std::uint8_t>(seq >> 24);
                data[25] = static_cast<std::uint8_t>(seq >> 16);
                data[26] = static_cast<std::uint8_t>(seq >> 8);
                data[27] = static_cast<std::uint8_t>(seq);
                put(data);
                s_game += data.size() - 40;
                // Hits i = 3, 7, 11 and so on; the 4096 foreign packets are used in a circle.
                if (i % 4 == 3)
                    put(foreign[fi++ % foreign.size()].data);
            }
            // The next pass starts where this one ended, at 1000 plus the stream's length. Without
            // the shift, the repeated stream would look like a retransmission of old data.
            seq_shift += static_cast<std::uint32_t>(stream.size());
        }
        std::fclose(f);
        made = true;
    }
    game_bytes = s_game;
    packets = s_packets;
    return path;
}

void BM_ReplayOneGibFast(benchmark::State& state)
{
    std::uint64_t game_bytes = 0, packets = 0;
    const fs::path& file = replay_file(game_bytes, packets);
    const fs::path data = fs::temp_directory_path() / "zv-processing-bench-replay";
    for (auto _ : state) {
        zv::ReplayOptions o;
        o.file = file;
        o.data_folder = data;
        o.fast = true;
        // What the replay prints goes to /dev/null, so a terminal does not slow the run; its
        // errors still reach stderr.
        std::FILE* out = std::fopen("/dev/null", "w");
        int code = zv::run_replay(o, out, stderr);
        std::fclose(out);
        if (code != 0)
            state.SkipWithError("replay failed");
    }
    state.counters["packets/s"] =
        benchmark::Counter(static_cast<double>(packets * state.iterations()), benchmark::Counter::kIsRate);
    state.counters["game MB/s"] =
        benchmark::Counter(static_cast<double>(game_bytes * state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    // The library's byte rate covers the whole file with its headers, while the game MB/s above
    // counts only the stream's bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(fs::file_size(file) * state.iterations()));
    fs::remove_all(data);
}

} // namespace

BENCHMARK(BM_ForeignTcpPackets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GameStream)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall time matters here because the processing runs on a second thread, whose CPU time would be
// left out of the benchmark thread's own.
BENCHMARK(BM_RoadAcrossThreads1400)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoadAcrossThreads46)->Unit(benchmark::kMillisecond)->UseRealTime();
// A fixed 20 pairs of batches. The time printed for an iteration covers both batches and their
// setup, so the counters are the result to read.
BENCHMARK(BM_CraftedOnePacket)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_CraftedForeignBurst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_CraftedGameBurst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
// One iteration already reads the whole 1 GiB file, so the count is fixed at 1.
BENCHMARK(BM_ReplayOneGibFast)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
