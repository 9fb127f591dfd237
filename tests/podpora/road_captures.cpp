/*
 * Wraps generated game frames and filler bytes in Ethernet TCP packets, and either streams them to
 * a pcap file or returns them in a vector with their capture times. The file writer counts the
 * bytes and remembers a failed write, which its users turn into an exception by calling check()
 * after the last record. The random generators have fixed seeds, so equal specs draw equal values.
 * Sequence numbers advance by the payload size as a packet is built, not as it is recorded, so
 * swapped segments still join without a gap.
 */
#include "podpora/road_captures.hpp"

#include "podpora/game_frame_builder.hpp"
#include "podpora/payload_builder.hpp"

#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>

namespace zv::test {
namespace {

const Endpoint game_server{{10, 0, 0, 1}, 7777};
const Endpoint game_client{{10, 0, 0, 2}, 50000};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

class PcapOut {
public:
    explicit PcapOut(const std::string& path) : m_file(std::fopen(path.c_str(), "wb"))
    {
        // A unique_ptr does not call its deleter for null, so a failed fopen never reaches fclose
        // when this throws.
        if (!m_file)
            throw std::runtime_error("cannot create " + path);
        const unsigned char header[24] = {0xD4, 0xC3, 0xB2, 0xA1, 2, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0, 0, 4, 0, 1, 0, 0, 0};
        put(header, sizeof header);
    }
    ~PcapOut() noexcept(false)
    {
        if (!m_failed && std::fflush(m_file.get()) != 0)
            m_failed = true;
    }

    void record(const Bytes& data, std::uint64_t us)
    {
        // A time of 1'700'000'000'000'002 us is stored as 1'700'000'000 seconds and 2
        // microseconds. The two lengths are equal because each packet is stored whole. The loop
        // below writes the fields low byte first, whatever the host's byte order.
        const std::uint32_t fields[4] = {static_cast<std::uint32_t>(us / 1'000'000),
                                         static_cast<std::uint32_t>(us % 1'000'000),
                                         static_cast<std::uint32_t>(data.size()),
                                         static_cast<std::uint32_t>(data.size())};
        unsigned char rec[16];
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k)
                rec[i * 4 + k] = static_cast<unsigned char>(fields[i] >> (8 * k));
        put(rec, sizeof rec);
        put(data.data(), data.size());
        // Counted even after a failed write, so the size loop in write_road_capture still comes to
        // its end and check() can report the failure.
        m_written += 16 + data.size();
    }
    std::uint64_t written() const { return m_written; }
    void check() const
    {
        if (m_failed)
            throw std::runtime_error("cannot write the capture");
    }

private:
    void put(const void* data, std::size_t size)
    {
        if (std::fwrite(data, 1, size, m_file.get()) != size)
            m_failed = true;
    }
    std::unique_ptr<std::FILE, FileCloser> m_file;
    // Starts at the size of the file header, so that written() gives the size of the whole file.
    std::uint64_t m_written = 24;
    bool m_failed = false;
};

Bytes ethernet(const TcpPacketSpec& spec) { return tcp_packet(kLinkEthernet, spec); }

TcpPacketSpec spec_of(Endpoint from, Endpoint to, std::uint32_t sequence, std::uint8_t flags = kAck | kPsh)
{
    TcpPacketSpec s;
    s.source = from;
    s.destination = to;
    s.sequence = sequence;
    s.flags = flags;
    return s;
}

void put(Bytes& out, const Bytes& frame) { out.insert(out.end(), frame.begin(), frame.end()); }

// The game's stream: 20..200-byte messages, a time sync now and then, and
// every so often a container of twenty messages.
class GameStream {
public:
    explicit GameStream(bool containers) : m_containers(containers)
    {
        for (int k = 0; k < 3; ++k)
            put(m_bytes, time_sync_frame(static_cast<std::int64_t>(road_start_us / 1000)));
    }
    // The next `n` bytes of the stream.
    Bytes take(std::size_t n)
    {
        // The buffer grows by whole frames, but the cut falls wherever `n` ends, so a frame may
        // begin in one packet and finish in the next. Bytes already taken are erased only once
        // they pass 1 MiB, which avoids moving the rest of the buffer for every packet.
        while (m_bytes.size() - m_at < n)
            grow();
        Bytes out(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at),
                  m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at + n));
        m_at += n;
        if (m_at > (1u << 20)) {
            m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at));
            m_at = 0;
        }
        return out;
    }

private:
    Bytes message()
    {
        Bytes p(20 + m_rng() % 181);
        for (auto& b : p)
            b = static_cast<std::uint8_t>(0x40 + m_rng() % 64);
        return game_frame(static_cast<std::uint16_t>(0x0438 + m_rng() % 8), p);
    }
    void grow()
    {
        ++m_frames;
        // The time sync is tested first, so it wins where both intervals meet: frame 97 is a
        // container, but frame 4850, a multiple of 50 and of 97, is a time sync.
        if (m_frames % 50 == 0) {
            put(m_bytes, time_sync_frame(static_cast<std::int64_t>(road_start_us / 1000)));
        } else if (m_containers && m_frames % 97 == 0) {
            Bytes inner;
            for (int k = 0; k < 20; ++k)
                put(inner, message());
            put(m_bytes, container_frame(inner));
        } else {
            put(m_bytes, message());
        }
    }
    std::mt19937 m_rng{3};
    Bytes m_bytes;
    std::size_t m_at = 0;
    std::uint64_t m_frames = 0;
    bool m_containers;
};

} // namespace

void write_road_capture(const std::string& path, const RoadCaptureSpec& spec)
{
    PcapOut out(path);
    std::mt19937 rng(4);
    GameStream game(spec.containers);
    // Zero connections count as one, because connection 0 carries the game's stream and must
    // exist.
    const std::size_t n = std::max<std::size_t>(spec.connections, 1);
    std::vector<Endpoint> clients(n), servers(n);
    std::vector<std::uint32_t> sequence(n);
    std::uint64_t us = road_start_us;
    for (std::size_t c = 0; c < n; ++c) {
        clients[c] = c == 0 ? game_client
                            : Endpoint{{10, 0, static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c + 10)},
                                       static_cast<std::uint16_t>(40000 + c)};
        servers[c] = c == 0 ? game_server : Endpoint{{10, 9, 0, static_cast<std::uint8_t>(c)}, 443};
        sequence[c] = 1000 + static_cast<std::uint32_t>(c) * 7919;
        // A SYN takes up one sequence number, so it is sent one below the number at which the
        // connection's data begins.
        out.record(ethernet(spec_of(clients[c], servers[c], sequence[c] - 1, kSyn)), us++);
    }
    std::optional<Bytes> held; // a game segment waiting to come after its successor
    std::uint64_t packets = 0;
    while (out.written() < spec.total_bytes) {
        // Half of the packets are the game's, the rest spread over the others.
        const std::size_t c = (packets++ % 2 == 0 || n == 1) ? 0 : 1 + rng() % (n - 1);
        TcpPacketSpec s = spec_of(clients[c], servers[c], sequence[c]);
        if (c == 0) {
            s.payload = game.take(spec.segment_payload);
        } else {
            s.payload.resize(spec.segment_payload);
            for (auto& b : s.payload)
                b = static_cast<std::uint8_t>(rng() | 1); // no zero byte: never a sync pattern
        }
        sequence[c] += static_cast<std::uint32_t>(s.payload.size());
        Bytes data = ethernet(s);
        us += 2;
        // About one game segment in 64 is held back and recorded right after the next game
        // segment, with that segment's time. Packets of other connections may come in between. At
        // most one segment waits at a time, so the disorder never spans more than two neighbours.
        if (c == 0 && spec.reorder && !held && rng() % 64 == 0) {
            held = std::move(data);
            continue;
        }
        out.record(data, us);
        if (c == 0 && held) {
            out.record(*held, us);
            held.reset();
        }
    }
    // The size limit can be reached while a segment is still waiting; without this record the
    // game's stream would have a hole near its end.
    if (held)
        out.record(*held, us);
    out.check();
}

Bytes crafted_container_frames(std::size_t bytes)
{
    // Built on the first call and reused, since it packs 786,432 bytes of inner messages into one
    // container.
    static const Bytes frame = [] {
        Bytes inner;
        inner.reserve(3 * 262'144);
        for (int i = 0; i < 262'144; ++i)
            inner.insert(inner.end(), {0x06, 0x00, 0x01});
        return container_frame(inner);
    }();
    Bytes out;
    // Only whole frames are added, so the result may be shorter than `bytes`, and it is empty when
    // not even one frame fits.
    while (out.size() + frame.size() <= bytes)
        put(out, frame);
    return out;
}

std::vector<CraftedPacket> crafted_capture(CraftedKind kind, std::size_t later_messages)
{
    std::vector<CraftedPacket> out;
    std::uint64_t us = road_start_us;
    std::uint32_t game_seq = 1000;
    // Each call continues the game connection at the byte where the previous one stopped and moves
    // the time on by one millisecond.
    auto game_packet = [&](const Bytes& payload) {
        TcpPacketSpec s = spec_of(game_client, game_server, game_seq);
        s.payload = payload;
        game_seq += static_cast<std::uint32_t>(payload.size());
        out.push_back({ethernet(s), us += 1000});
    };
    out.push_back({ethernet(spec_of(game_client, game_server, game_seq - 1, kSyn)), us});
    Bytes syncs;
    for (int k = 0; k < 3; ++k)
        put(syncs, time_sync_frame(static_cast<std::int64_t>(road_start_us / 1000)));
    game_packet(syncs);

    if (kind == CraftedKind::OnePacket) {
        game_packet(crafted_container_frames(60'000));
    } else {
        const bool foreign = kind == CraftedKind::ForeignBurst;
        // A foreign stream is found by the sync pattern; a server time of 0
        // syncs the cutter without counting as a time sync.
        Bytes crafted = foreign ? time_sync_frame(0) : Bytes{};
        // The leading sync counts towards the 60,000 bytes, so a foreign segment is no larger than
        // one on the game connection.
        put(crafted, crafted_container_frames(60'000 - crafted.size()));
        const Endpoint from = foreign ? Endpoint{{10, 0, 0, 66}, 41000} : game_client;
        const Endpoint to = foreign ? Endpoint{{10, 9, 9, 9}, 443} : game_server;
        std::uint32_t first = foreign ? 5000 : game_seq;
        if (foreign)
            out.push_back({ethernet(spec_of(from, to, first - 1, kSyn)), us += 1000});
        // 18 segments of 60 KB; the first comes last and completes all of them.
        for (int i = 1; i <= 18; ++i) {
            // With segments of S bytes on the foreign connection, i = 1 is sent at 5000 + S, i =
            // 17 at 5000 + 17 * S and i = 18 at 5000. Until that last one arrives, none of the
            // others can be delivered in order.
            const int at = i == 18 ? 0 : i;
            TcpPacketSpec s = spec_of(from, to, first + static_cast<std::uint32_t>(at * crafted.size()));
            s.payload = crafted;
            out.push_back({ethernet(s), us += 10});
        }
        // The later messages must follow the burst's last byte; otherwise their sequence numbers
        // would fall inside data already sent. A foreign burst leaves the game's numbering alone.
        if (!foreign)
            game_seq += static_cast<std::uint32_t>(18 * crafted.size());
    }

    for (std::size_t i = 0; i < later_messages; ++i)
        game_packet(game_frame(0x0438, PayloadBuilder().u32le(static_cast<std::uint32_t>(i)).view()));
    return out;
}

void write_crafted_capture(const std::string& path, CraftedKind kind, std::size_t later_messages)
{
    PcapOut out(path);
    for (const CraftedPacket& p : crafted_capture(kind, later_messages))
        out.record(p.data, p.captured_us);
    out.check();
}

std::vector<CraftedPacket> ordinary_game_packets(std::size_t bytes, std::size_t segment_payload)
{
    std::vector<CraftedPacket> out;
    GameStream game(true);
    std::uint64_t us = road_start_us;
    std::uint32_t seq = 1000;
    out.push_back({ethernet(spec_of(game_client, game_server, seq - 1, kSyn)), us});
    // Packets are always full, so the total is rounded up: 100,000 bytes in segments of 60,000
    // give two packets with 120,000 bytes. `segment_payload` must be above zero for the loop to
    // advance.
    for (std::size_t done = 0; done < bytes; done += segment_payload) {
        TcpPacketSpec s = spec_of(game_client, game_server, seq);
        s.payload = game.take(segment_payload);
        seq += static_cast<std::uint32_t>(segment_payload);
        out.push_back({ethernet(s), us += 10});
    }
    return out;
}

} // namespace zv::test
