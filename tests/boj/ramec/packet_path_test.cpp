#include "boj/ramec/packet_path.hpp"

#include "podpora/game_frame_builder.hpp"
#include "podpora/game_message_printer.hpp"
#include "podpora/pcap_file_reader.hpp"
#include "podpora/pcap_file_writer.hpp"
#include "podpora/planned_capture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

namespace zv {
namespace {

using test::Bytes;
using test::concat;
using test::game_frame;

constexpr std::uint64_t kStartUs = 1'700'000'000'000'000;

struct Frame {
    std::size_t offset = 0;
    std::size_t size = 0;
    std::vector<GameMessage> messages;
};

// A game stream: time syncs every few frames, plain frames, and (when asked) nested containers.
struct GameStream {
    Bytes bytes;
    std::vector<Frame> frames;

    void add(Bytes frame, std::vector<GameMessage> messages)
    {
        frames.push_back(Frame{bytes.size(), frame.size(), std::move(messages)});
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }

    std::vector<GameMessage> all() const
    {
        std::vector<GameMessage> out;
        for (const auto& f : frames)
            out.insert(out.end(), f.messages.begin(), f.messages.end());
        return out;
    }
};

GameStream make_stream(std::mt19937& rng, std::size_t frames, bool containers)
{
    GameStream s;
    std::uniform_int_distribution<int> size(0, 180), byte(0x40, 0x7F), pick(0, 9);
    for (std::size_t i = 0; i < frames; ++i) {
        if (i % 8 == 0) {
            // Server times near the capture times, so they count.
            const Bytes sync = test::time_sync_frame(static_cast<std::int64_t>(kStartUs / 1000 + i));
            s.add(sync, {GameMessage{54, Bytes(sync.begin() + 3, sync.end())}});
            continue;
        }
        Bytes payload(static_cast<std::size_t>(20 + size(rng)));
        for (auto& b : payload)
            b = static_cast<std::uint8_t>(byte(rng));
        const auto code = static_cast<std::uint16_t>(0x4000 + pick(rng) * 0x111);
        if (containers && pick(rng) < 2) {
            const Bytes inner = game_frame(code, payload);
            const Bytes deep = test::container_frame(test::container_frame(game_frame(0x4141, Bytes{1, 2})));
            s.add(test::container_frame(concat({inner, deep})), {GameMessage{code, payload}, GameMessage{0x4141, Bytes{1, 2}}});
        } else {
            s.add(game_frame(code, payload, {.marker = pick(rng) == 0 ? std::optional<std::uint8_t>(0xF1) : std::nullopt}),
                {GameMessage{code, payload}});
        }
        if (pick(rng) == 0)
            s.bytes.insert(s.bytes.end(), static_cast<std::size_t>(pick(rng) + 1), 0); // padding
    }
    return s;
}

std::vector<GameMessage> messages_of(const std::vector<TimedMessage>& timed)
{
    std::vector<GameMessage> out;
    for (const auto& t : timed)
        out.push_back(t.message);
    return out;
}

std::string temp_path(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("zv-packet-path-" + std::to_string(::getpid()) + "-" + name)).string();
}

TEST(PacketPath, DisturbedTrafficOfEveryLinkTypeThroughAPcapFileGivesEveryMessageInOrder)
{
    const int link_types[] = {kLinkNull, kLinkEthernet, kLinkRaw12, kLinkRaw, kLinkLoop};
    const std::uint32_t starts[] = {0, 20, 0xFFFFFFFFu - 3000, 0xFFFFFFFFu};
    unsigned seed = 1;
    for (int link_type : link_types) {
        for (std::uint32_t start : starts) {
            std::mt19937 rng(seed++);
            const GameStream stream = make_stream(rng, 400, true);
            auto plan = test::cut_into_segments(stream.bytes, start, 1, 1400, rng);
            test::reorder_nearby(plan, 4, rng);
            test::add_retransmissions(plan, 20, rng);
            test::TcpPacketSpec connection;
            const test::LinkOptions link{.loopback_big_endian = start % 2 == 1, .vlan_tags = {0x8100}};
            const auto packets = test::capture_plan(link_type, connection, plan, start - 1, {}, link);

            const std::string path = temp_path(std::to_string(link_type) + "-" + std::to_string(start) + ".pcap");
            test::write_pcap_file(path, link_type, packets);
            const test::PcapFile file = test::read_pcap_file(path);
            std::filesystem::remove(path);
            ASSERT_EQ(file.records.size(), packets.size());

            PacketPath path_of_packets;
            std::vector<TimedMessage> dispatched;
            for (const auto& r : file.records)
                path_of_packets.take_packet(file.link_type, r.bytes, 3, r.captured_us, dispatched);
            EXPECT_EQ(messages_of(dispatched), stream.all()) << "link type " << link_type << " start " << start;
            ASSERT_TRUE(path_of_packets.game_connection());
            EXPECT_EQ(path_of_packets.game_connection()->source_index, 3u);
            EXPECT_EQ(path_of_packets.game_connection_text(), "10.0.0.2:50000 \u2192 10.0.0.1:7777");
        }
    }
}

TEST(PacketPath, LossJumpsAndResyncsAtTheNextTimeSync)
{
    for (std::uint32_t start : {0u, 20u, 0xFFFFFFFFu - 20'000}) {
        std::mt19937 rng(start + 5);
        const GameStream stream = make_stream(rng, 600, false);
        auto plan = test::cut_into_segments(stream.bytes, start, 300, 1400, rng);
        const std::size_t lost_index = plan.size() / 2;
        const test::PlannedSegment lost = test::drop_segment(plan, lost_index);
        const std::size_t lost_from = lost.sequence - start;
        const std::size_t resume_at = lost_from + lost.bytes.size();

        std::vector<GameMessage> expected;
        for (const Frame& f : stream.frames)
            if (f.offset + f.size <= lost_from)
                expected.insert(expected.end(), f.messages.begin(), f.messages.end());
        // After the jump the framer takes up the stream at the first sync pattern.
        std::size_t sync_at = resume_at;
        while (!(stream.bytes[sync_at] == 0x0E && stream.bytes[sync_at + 1] == 0x00 && stream.bytes[sync_at + 2] == 0x36))
            ++sync_at;
        bool found_frame = false;
        for (const Frame& f : stream.frames) {
            if (f.offset == sync_at)
                found_frame = true;
            if (f.offset >= sync_at)
                expected.insert(expected.end(), f.messages.begin(), f.messages.end());
        }
        ASSERT_TRUE(found_frame) << "the first pattern after the gap should start a time-sync frame";

        const auto packets = test::capture_plan(kLinkRaw, {}, plan, start - 1, {.step_us = 100'000});
        PacketPath p;
        std::vector<TimedMessage> dispatched;
        for (const auto& r : packets)
            p.take_packet(kLinkRaw, r.bytes, 0, r.captured_us, dispatched);
        EXPECT_EQ(messages_of(dispatched), expected) << start;
        // Nothing is left waiting.
        const GameFlow* flow = p.flows().find(*p.game_connection());
        ASSERT_NE(flow, nullptr);
        EXPECT_TRUE(flow->stored.empty());
    }
}

TEST(PacketPath, WholeFramesInTheTurnThatJumpsAreStillDelivered)
{
    PacketPath p;
    std::vector<TimedMessage> dispatched;
    const auto take = [&](std::uint32_t sequence, const Bytes& payload, std::uint64_t ms) {
        test::TcpPacketSpec spec;
        spec.sequence = sequence;
        spec.payload = payload;
        p.take_packet(kLinkRaw, test::tcp_packet(kLinkRaw, spec), 0, ms * 1000, dispatched);
    };
    const std::uint64_t ms = kStartUs / 1000;
    const Bytes syncs = concat({test::time_sync_frame(static_cast<std::int64_t>(ms)), test::time_sync_frame(static_cast<std::int64_t>(ms)),
        test::time_sync_frame(static_cast<std::int64_t>(ms))});
    take(1000, syncs, ms);
    ASSERT_EQ(dispatched.size(), 3u);
    const std::uint32_t next = 1000 + static_cast<std::uint32_t>(syncs.size());
    // A gap of 10 bytes, then a time sync waiting beyond it.
    const Bytes later = test::time_sync_frame(static_cast<std::int64_t>(ms));
    take(next + 50 + 10, later, ms);
    // The bytes before the gap arrive late enough to make the stream jump in the same turn.
    const Bytes whole = game_frame(0x4747, Bytes(47, 0x47));
    ASSERT_EQ(whole.size(), 50u);
    take(next, whole, ms + 2000);
    ASSERT_EQ(dispatched.size(), 5u);
    EXPECT_EQ(dispatched[3].message, (GameMessage{0x4747, Bytes(47, 0x47)}));
    EXPECT_EQ(dispatched[4].message.code, 54);
}

TEST(PacketPath, ClosingSegmentDeliversItsPayloadThenEndsTheGameConnection)
{
    for (std::uint8_t closing : {std::uint8_t(test::kFin | test::kAck), std::uint8_t(test::kRst | test::kAck)}) {
        PacketPath p;
        std::vector<TimedMessage> dispatched;
        test::TcpPacketSpec spec;
        Bytes syncs;
        for (int i = 0; i < 3; ++i) {
            const Bytes s = test::time_sync_frame(static_cast<std::int64_t>(kStartUs / 1000));
            syncs.insert(syncs.end(), s.begin(), s.end());
        }
        spec.sequence = 100;
        spec.payload = syncs;
        p.take_packet(kLinkRaw, test::tcp_packet(kLinkRaw, spec), 0, kStartUs, dispatched);
        ASSERT_TRUE(p.game_connection());
        ASSERT_EQ(dispatched.size(), 3u);

        spec.sequence = 100 + static_cast<std::uint32_t>(syncs.size());
        spec.flags = closing;
        spec.payload = game_frame(0x4444, Bytes{4, 4});
        const PacketStep step = p.take_packet(kLinkRaw, test::tcp_packet(kLinkRaw, spec), 0, kStartUs + 5000, dispatched);
        EXPECT_TRUE(step.game_connection_packet);
        EXPECT_TRUE(step.flow_removed);
        ASSERT_EQ(dispatched.size(), 4u);
        EXPECT_EQ(dispatched.back().message, (GameMessage{0x4444, Bytes{4, 4}}));
        EXPECT_EQ(dispatched.back().capture_ms, kStartUs / 1000 + 5);
        EXPECT_FALSE(p.game_connection());
        EXPECT_EQ(p.game_connection_text(), std::nullopt);
        EXPECT_EQ(p.flows().size(), 0u);
    }
}

TEST(PacketPath, ClosingSegmentOfAnUnknownConnectionMakesNoFlow)
{
    PacketPath p;
    std::vector<TimedMessage> dispatched;
    test::TcpPacketSpec spec;
    spec.flags = test::kFin | test::kAck;
    spec.payload = test::time_sync_frame(0);
    const PacketStep step = p.take_packet(kLinkRaw, test::tcp_packet(kLinkRaw, spec), 0, kStartUs, dispatched);
    EXPECT_TRUE(step.key);
    EXPECT_FALSE(step.flow_removed);
    EXPECT_EQ(p.flows().size(), 0u);
}

TEST(PacketPath, PacketsOfTheGameConnectionWithoutNewBytesStillBelongToIt)
{
    PacketPath p;
    std::vector<TimedMessage> dispatched;
    test::TcpPacketSpec spec;
    spec.payload = concat({test::time_sync_frame(kStartUs / 1000), test::time_sync_frame(kStartUs / 1000),
        test::time_sync_frame(kStartUs / 1000)});
    const PacketStep chose = p.take_packet(kLinkEthernet, test::tcp_packet(kLinkEthernet, spec), 0, kStartUs, dispatched);
    EXPECT_TRUE(chose.took_over);
    EXPECT_TRUE(chose.game_connection_packet);
    EXPECT_EQ(chose.dispatched, 3u);

    spec.payload.clear();
    spec.flags = test::kAck;
    const PacketStep ack = p.take_packet(kLinkEthernet, test::tcp_packet(kLinkEthernet, spec), 0, kStartUs + 10, dispatched);
    EXPECT_TRUE(ack.game_connection_packet);
    EXPECT_EQ(p.flows().find(*p.game_connection())->last_seen, kStartUs / 1000);

    // The same connection seen by another capture source is another flow.
    const PacketStep other = p.take_packet(kLinkEthernet, test::tcp_packet(kLinkEthernet, spec), 1, kStartUs + 20, dispatched);
    EXPECT_FALSE(other.game_connection_packet);
    EXPECT_EQ(p.flows().size(), 2u);

    // Not IPv4/TCP: nothing is filed.
    const PacketStep junk = p.take_packet(kLinkEthernet, Bytes(60, 0xFF), 0, kStartUs, dispatched);
    EXPECT_EQ(junk.segment.kind, SegmentKind::Unusable);
    EXPECT_FALSE(junk.key);
    EXPECT_EQ(p.flows().size(), 2u);

    p.reset();
    EXPECT_EQ(p.flows().size(), 0u);
    EXPECT_FALSE(p.game_connection());
}

} // namespace
} // namespace zv
