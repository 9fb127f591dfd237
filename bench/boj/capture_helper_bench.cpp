// The Linux capture path through the helper's pipe against a source in the
// program, on the same generated game traffic: packets and bytes per second
// that reach the packet channel's receiver. The pipe path is the real
// reader of the program (framing, cutting, the channel); the writer does
// what the helper's writer does (records gathered into 256 KiB writes).
#include "boj/zachyt/capture_helper.hpp"
#include "boj/zachyt/helper_capture.hpp"
#include "podpora/game_traffic.hpp"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <thread>
#include <unistd.h>

namespace {

using namespace zv;

// Generated game traffic: one connection's packets, either full (about
// 1400 bytes of frames each) or small (one short frame each).
std::vector<CapturedPacket> traffic(bool full)
{
    test::GameTraffic game;
    std::mt19937 rng(7);
    std::vector<CapturedPacket> packets;
    std::uint64_t time_us = 1'700'000'000'000'000;
    // The packet of three time syncs counts as the first of the 4096; its syncs carry the capture
    // time in milliseconds.
    packets.push_back(game.packet(50001, time_us, test::GameTraffic::three_syncs(time_us / 1000)));
    while (packets.size() < 4096) {
        std::vector<test::Bytes> frames;
        std::size_t size = 0;
        // The body runs at least once, so a small packet gets exactly one frame of 10 to 39
        // payload bytes. A full one takes frames of 100 to 399 payload bytes until it reaches 1100
        // bytes: at 1050 bytes one more frame still goes in, at 1100 none does.
        do {
            test::Bytes payload(full ? 100 + rng() % 300 : 10 + rng() % 30, static_cast<std::uint8_t>(rng()));
            frames.push_back(test::GameTraffic::frame(static_cast<std::uint16_t>(0x0438 + rng() % 8), payload));
            size += frames.back().size();
        } while (full && size < 1100);
        time_us += 50;
        packets.push_back(game.packet(50001, time_us, frames));
    }
    return packets;
}

// Both sets are built on the first call, whichever one is asked for, and live until the program
// ends, so the returned reference stays valid for the source threads. The benchmarks call this
// ahead of their timed loops.
const std::vector<CapturedPacket>& workload(int full)
{
    static const std::vector<CapturedPacket> small = traffic(false), big = traffic(true);
    return full ? big : small;
}

std::size_t packet_count(int full) { return full ? 400'000 : 1'500'000; }

struct Received {
    std::uint64_t packets = 0;
    std::uint64_t bytes = 0;
};

Received drain(PacketReceiver& receiver)
{
    Received r;
    for (;;) {
        auto got = receiver.receive_for(std::chrono::seconds(5));
        // Any other status ends the count, be it a closed channel or five seconds without a
        // packet. A sender left alive would therefore add that wait to the measured time.
        if (got.status != ReceivedSlab::Status::Packets)
            return r;
        r.packets += got.slab.size();
        r.bytes += got.slab.bytes();
    }
}

// The rates are built on what arrived, so packets the channel turned away lower them; those show
// only in the dropped counter, which is a sum over all iterations.
void report(benchmark::State& state, const Received& total, std::uint64_t dropped)
{
    state.SetItemsProcessed(static_cast<std::int64_t>(total.packets));
    state.SetBytesProcessed(static_cast<std::int64_t>(total.bytes));
    state.counters["dropped"] = static_cast<double>(dropped);
    state.counters["avg_bytes"] = total.packets ? static_cast<double>(total.bytes) / static_cast<double>(total.packets) : 0;
}

// A source thread in the program: reads each packet into a slab and hands
// the slab over when it is full (under a flood nothing is left waiting).
void InProcessSource(benchmark::State& state)
{
    const auto& packets = workload(static_cast<int>(state.range(0)));
    const std::size_t count = packet_count(static_cast<int>(state.range(0)));
    Received total;
    std::uint64_t dropped = 0;
    for (auto _ : state) {
        auto channel = make_packet_channel();
        // The sender moves into the thread's closure and goes away with it, which is how drain
        // learns that the source is done. The thread also writes dropped without a lock, so it may
        // be read only after the join.
        std::thread source([&, sender = std::move(channel.sender)]() mutable {
            PacketSlab slab = sender.take_slab();
            auto send = [&] {
                // The count is taken before the offer, since try_send gets the slab by reference
                // and may change it. When the channel is full, the packets are counted as dropped
                // and the slab is reused, so the source goes on without waiting.
                const std::size_t n = slab.size();
                if (sender.try_send(slab) == SendOutcome::Full) {
                    dropped += n;
                    slab.clear();
                }
            };
            for (std::size_t i = 0; i < count; ++i) {
                const CapturedPacket& p = packets[i % packets.size()];
                std::span<std::uint8_t> room = slab.room(p.data.size());
                // No room means the slab is full: it is sent or cleared, and the second request is
                // met from the emptied slab.
                if (room.empty()) {
                    send();
                    room = slab.room(p.data.size());
                }
                std::copy(p.data.begin(), p.data.end(), room.begin());
                slab.commit(p.data.size(), p.source_index, p.capture_time, p.link_type);
            }
            send();
        });
        Received r = drain(channel.receiver);
        source.join();
        total.packets += r.packets;
        total.bytes += r.bytes;
    }
    report(state, total, dropped);
}
BENCHMARK(InProcessSource)->ArgName("full")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The read end of a pipe standing in for the helper process.
class PipeHelper final : public platforma::CaptureHelperProcess {
public:
    explicit PipeHelper(int fd) : m_fd(fd) {}
    ~PipeHelper() override { finish({}); }
    platforma::HelperRead read(std::span<std::uint8_t> into, std::chrono::milliseconds wait) override
    {
        pollfd p{m_fd, POLLIN, 0};
        // A timeout or a failed poll gives back a default HelperRead. The end of the stream gets
        // past this check, because poll also reports a hang-up, and read then returns 0, which
        // becomes Ended.
        if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0)
            return {};
        ssize_t n = ::read(m_fd, into.data(), into.size());
        if (n > 0)
            return {platforma::HelperRead::Kind::Data, static_cast<std::size_t>(n)};
        return {n == 0 ? platforma::HelperRead::Kind::Ended : platforma::HelperRead::Kind::Failed, 0};
    }
    Result<void> send(std::string_view) override { return {}; }
    platforma::HelperEnd finish(std::chrono::milliseconds) override
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // The -1 makes a second finish do nothing, which matters because the destructor calls it
        // too: by then the same number may belong to another open descriptor.
        m_fd = -1;
        return {};
    }
    int process_id() const override { return 0; }

private:
    int m_fd;
};

// A pipe can take part of a large write, so the position moves on by what was taken and the rest
// is offered again. An interrupted write is repeated; any other failure ends the function without
// a report.
void write_all(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        at += static_cast<std::size_t>(n);
    }
}

void HelperPipe(benchmark::State& state)
{
    const auto& packets = workload(static_cast<int>(state.range(0)));
    const std::size_t count = packet_count(static_cast<int>(state.range(0)));
    Received total;
    std::uint64_t dropped = 0;
    for (auto _ : state) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        (void)::fcntl(ends[0], F_SETPIPE_SZ, 1 << 20);
        // The helper's writer: its channel is drained into 256 KiB batches.
        std::thread helper([&, fd = ends[1]] {
            std::vector<std::uint8_t> batch;
            // A batch is written only after it has reached the limit, so it can exceed it by part
            // of one record; the extra 70000 bytes keep that from causing a reallocation.
            batch.reserve(helper_write_batch_bytes + 70000);
            append_helper_record(batch, HelperRecordKind::Started, 0, 1, 0, {});
            for (std::size_t i = 0; i < count; ++i) {
                const CapturedPacket& p = packets[i % packets.size()];
                append_helper_record(batch, HelperRecordKind::Packet, p.link_type,
                                     static_cast<std::uint32_t>(p.source_index), p.capture_time, p.data);
                if (batch.size() >= helper_write_batch_bytes) {
                    write_all(fd, batch);
                    batch.clear();
                }
            }
            write_all(fd, batch);
            ::close(fd);
        });
        auto channel = make_packet_channel();
        auto stop = std::make_shared<std::atomic<bool>>(false);
        auto dropped_here = std::make_shared<std::atomic<std::uint64_t>>(0);
        // The helper thread is already writing by now; once the pipe is full it blocks until this
        // capture reads. The lambda hands the read end to a PipeHelper, which owns it from then
        // on.
        auto started = start_helper_capture_with(
            os_capture_system(),
            [fd = ends[0]] { return Result<std::unique_ptr<platforma::CaptureHelperProcess>>(std::make_unique<PipeHelper>(fd)); },
            HelperCaptureStart{{}, "vlastni", stop, channel.sender, dropped_here,
                               std::make_shared<Locked<std::optional<std::string>>>()});
        // The capture got its own copy of the sender. This one has to go, or the channel would
        // stay open after the pipe ends and drain would sit out its five seconds.
        channel.sender.release();
        if (!started) {
            state.SkipWithError(started.error().message.c_str());
            helper.join();
            return;
        }
        Received r = drain(channel.receiver);
        helper.join();
        total.packets += r.packets;
        total.bytes += r.bytes;
        dropped += dropped_here->load();
    }
    report(state, total, dropped);
}
BENCHMARK(HelperPipe)->ArgName("full")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The pipe and the framing alone, without the channel: what is left for the
// helper path once the channel takes a slab of packets at a time.
void HelperPipeFramingOnly(benchmark::State& state)
{
    const auto& packets = workload(static_cast<int>(state.range(0)));
    const std::size_t count = packet_count(static_cast<int>(state.range(0)));
    Received total;
    std::vector<std::uint8_t> buffer(helper_read_buffer_bytes);
    for (auto _ : state) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        (void)::fcntl(ends[0], F_SETPIPE_SZ, 1 << 20);
        std::thread helper([&, fd = ends[1]] {
            std::vector<std::uint8_t> batch;
            batch.reserve(helper_write_batch_bytes + 70000);
            for (std::size_t i = 0; i < count; ++i) {
                const CapturedPacket& p = packets[i % packets.size()];
                append_helper_record(batch, HelperRecordKind::Packet, p.link_type,
                                     static_cast<std::uint32_t>(p.source_index), p.capture_time, p.data);
                if (batch.size() >= helper_write_batch_bytes) {
                    write_all(fd, batch);
                    batch.clear();
                }
            }
            write_all(fd, batch);
            ::close(fd);
        });
        PipeHelper reader(ends[0]);
        std::size_t start = 0, end = 0;
        for (;;) {
            auto read = reader.read(std::span(buffer).subspan(end), std::chrono::milliseconds(1000));
            if (read.kind != platforma::HelperRead::Kind::Data)
                break;
            end += read.length;
            for (;;) {
                // One read can bring many records and a piece of the next, so cutting goes on
                // until no whole record is left.
                auto cut = cut_helper_record(std::span<const std::uint8_t>(buffer).subspan(start, end - start));
                if (cut.status != HelperRecordCut::Status::Record)
                    break;
                ++total.packets;
                total.bytes += cut.record.data.size();
                benchmark::DoNotOptimize(cut.record.data.data());
                start += cut.consumed;
            }
            // The unfinished record moves to the front so that the next read has room: with start
            // 900 and end 1000, 100 bytes move and end becomes 100. The buffer must hold the
            // largest record whole, because a tail that filled it would turn the next read into
            // one of zero length, reported as Ended.
            std::memmove(buffer.data(), buffer.data() + start, end - start);
            end -= start;
            start = 0;
        }
        helper.join();
    }
    report(state, total, 0);
}
BENCHMARK(HelperPipeFramingOnly)->ArgName("full")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
