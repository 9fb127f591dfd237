// The processing thread's per-packet path, whole: channel, decoding, flows,
// framing, dispatch, ticks. Foreign TCP traffic in packets/s, a game stream
// in bytes/s; and the replay of a generated 1 GiB pcap as zv-prehraj
// --rychle runs it.
#include "boj/zpracovani/capture_consumer.hpp"
#include "boj/zpracovani/replay.hpp"
#include "podpora/game_frame_builder.hpp"
#include "podpora/tcp_packet_builder.hpp"
#include "spolecne/udalosti.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zv::test::Bytes;
constexpr std::uint64_t kStartUs = 1'700'000'000'000'000;

// A TCP packet from 10.0.x.y (x.y = src_host) to 10.0.0.1.
Bytes ipv4_tcp(std::uint32_t src_host, std::uint16_t sport, std::uint16_t dport, std::uint32_t seq, const Bytes& payload)
{
    zv::test::TcpPacketSpec spec;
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
    while (s.size() < size) {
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

// The game connection's packets: the stream cut into 1400-byte segments.
std::vector<zv::CapturedPacket> game_packets(const Bytes& stream)
{
    std::vector<zv::CapturedPacket> out;
    std::uint32_t seq = 1000;
    for (std::size_t at = 0; at < stream.size(); at += 1400) {
        Bytes payload(stream.begin() + static_cast<std::ptrdiff_t>(at),
                      stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), at + 1400)));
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
    zv::ReceivedPacket receive(zv::PacketReceiver& receiver, std::uint64_t deadline_ms) override
    {
        if (m_next == m_packets.size()) {
            m_stop->store(true);
            return {};
        }
        (void)m_sender.try_send(std::move(m_packets[m_next++]));
        // The real clock's receive, so the timed turn is the production turn.
        return m_real->receive(receiver, deadline_ms);
    }

private:
    std::vector<zv::CapturedPacket> m_packets;
    std::size_t m_next = 0;
    zv::PacketSender m_sender;
    zv::StopFlag m_stop;
    std::shared_ptr<zv::ProcessingClock> m_real;
};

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
            for (std::size_t i = 0; i < game.size() && written < (1ull << 30); ++i) {
                Bytes data = game[i].data;
                std::uint32_t seq = (std::uint32_t{data[24]} << 24 | std::uint32_t{data[25]} << 16
                                     | std::uint32_t{data[26]} << 8 | data[27]) + seq_shift;
                data[24] = static_cast<std::uint8_t>(seq >> 24);
                data[25] = static_cast<std::uint8_t>(seq >> 16);
                data[26] = static_cast<std::uint8_t>(seq >> 8);
                data[27] = static_cast<std::uint8_t>(seq);
                put(data);
                s_game += data.size() - 40;
                if (i % 4 == 3)
                    put(foreign[fi++ % foreign.size()].data);
            }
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
    state.SetBytesProcessed(static_cast<std::int64_t>(fs::file_size(file) * state.iterations()));
    fs::remove_all(data);
}

} // namespace

BENCHMARK(BM_ForeignTcpPackets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GameStream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReplayOneGibFast)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
