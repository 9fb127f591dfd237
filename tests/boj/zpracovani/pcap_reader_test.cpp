/*
 * Checks that PcapReader gives back the records a file was written with, in order and with their
 * times. Generated records are written to a temporary file, fill moves them into slabs taken from
 * a channel's sender until it returns 0, and the slabs are copied into plain packets for
 * comparison. The tests vary the record sizes, damage the end of the file, keep a slab beyond the
 * reader's life, and go on with next after a fill.
 */
#include "boj/zpracovani/pcap_reader.hpp"

#include "podpora/docasna_slozka.hpp"
#include "podpora/pcap_file_writer.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace zv {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Packet {
    Bytes bytes;
    std::uint64_t time = 0;
    // Compares bytes and time together, so a record with the right data and a wrong time still
    // fails.
    bool operator==(const Packet&) const = default;
};

std::vector<test::PcapRecord> records_of(std::size_t count, std::size_t size)
{
    std::vector<test::PcapRecord> out;
    for (std::size_t i = 0; i < count; ++i) {
        // Lengths run from size to size + 6 and then repeat. With size 0, every seventh record is
        // empty.
        Bytes b(size + i % 7);
        // The contents start at a value that depends on i, and the times are one microsecond
        // apart, so swapped or repeated records are noticed.
        for (std::size_t k = 0; k < b.size(); ++k)
            b[k] = static_cast<std::uint8_t>(i * 31 + k);
        out.push_back({std::move(b), 1'700'000'000'000'000u + i});
    }
    return out;
}

std::vector<Packet> expected(const std::vector<test::PcapRecord>& records)
{
    std::vector<Packet> out;
    for (const auto& r : records)
        out.push_back({r.bytes, r.captured_us});
    return out;
}

void append(std::vector<Packet>& out, const PacketSlab& slab)
{
    // Copies the bytes out of the slab, so the result no longer depends on it.
    for (std::size_t i = 0; i < slab.size(); ++i)
        out.push_back({Bytes(slab[i].data.begin(), slab[i].data.end()), slab[i].capture_time});
}

struct Filled {
    std::vector<Packet> packets;
    // Counts only the fills that returned packets, not the last one that finds the end.
    std::size_t fills = 0;
    // Stays empty when the reader reached the end of the file without damage.
    std::optional<std::string> error;
};

// Every slab goes through a channel, queued behind the ones before it, as
// the replay sends them.
Filled fill_all(const std::filesystem::path& file)
{
    auto channel = make_packet_channel();
    auto reader = PcapReader::open(file);
    EXPECT_TRUE(reader.ok());
    Filled out;
    for (;;) {
        PacketSlab slab = channel.sender.take_slab();
        auto filled = reader.value().fill(slab);
        if (!filled.ok()) {
            // The slab of a failing fill is not sent. Records before the damage therefore appear
            // in the result only if an earlier fill returned them with success.
            out.error = filled.error().message;
            break;
        }
        EXPECT_EQ(filled.value(), slab.size());
        if (filled.value() == 0)
            break;
        ++out.fills;
        // Nothing is received until the file is read to its end, so the channel must have room for
        // all of its slabs.
        EXPECT_EQ(channel.sender.try_send(slab), SendOutcome::Sent);
    }
    for (auto r = channel.receiver.receive_for(std::chrono::milliseconds(0));
         r.status == ReceivedSlab::Status::Packets; r = channel.receiver.receive_for(std::chrono::milliseconds(0)))
        append(out.packets, r.slab);
    return out;
}

TEST(PcapReaderFill, SlabsCarryEveryRecordInOrderWithAPartialLastOne)
{
    struct Case {
        const char* what;
        std::size_t count;
        std::size_t size;
        std::size_t least_fills; // the slabs' bounds of packets and bytes
    };
    // The last number is a lower bound, so smaller slabs would pass too. For the jumbo records 38
    // fills mean fewer than four a slab on average, as 150 / 4 is 37.5. Three fills for three
    // oversized records mean that each travels alone.
    const Case cases[] = {
        {"more records than a slab holds", 5000, 60, 3},
        // Slabs of a few bytes each, queued one behind the other.
        {"tiny and empty records", 5000, 0, 3},
        {"records of a full segment", 700, 1400, 4},
        // What is left of a block after a slab starts the next one.
        {"jumbo records", 150, 60'000, 38},
        {"a record larger than a slab", 3, 300'000, 3},
    };
    test::TempFolder dir;
    for (const auto& c : cases) {
        const auto file = dir / "a.pcap";
        const auto records = records_of(c.count, c.size);
        // Every case overwrites the same file; the reader of the case before was already gone when
        // fill_all returned.
        test::write_pcap_file(file.string(), 1, records);
        const Filled got = fill_all(file);
        EXPECT_FALSE(got.error) << c.what << ": " << got.error.value_or("");
        EXPECT_GE(got.fills, c.least_fills) << c.what;
        EXPECT_TRUE(got.packets == expected(records)) << c.what;
    }
}

TEST(PcapReaderFill, TheRecordsBeforeDamageGoFirstThenTheDamageIsTold)
{
    test::TempFolder dir;
    const auto file = dir / "a.pcap";
    for (std::size_t size : {100, 1400}) {
        // The last index is 2499, which 7 divides, so the last record gets no extra bytes. The
        // offsets below rely on that.
        const auto records = records_of(2500, size); // the last one of `size` bytes
        // The file header has 24 bytes and each record header 16; the lengths of the packets are
        // added to these.
        const auto whole = static_cast<std::uintmax_t>(24 + 2500 * 16) + [&] {
            std::uintmax_t sum = 0;
            for (const auto& r : records)
                sum += r.bytes.size();
            return sum;
        }();
        // The offset where the header of the last record begins, found by stepping back over its
        // data and its 16 header bytes.
        const std::uintmax_t last = whole - 16 - size;
        struct Case {
            const char* what;
            std::function<void()> damage;
            std::string error;
        };
        const Case cases[] = {
            {"cut within the last record", [&] { std::filesystem::resize_file(file, whole - 10); },
             "a record is cut short"},
            {"cut within the last header", [&] { std::filesystem::resize_file(file, last + 3); },
             "a record header is cut short"},
            {"an impossible length", [&] {
                 // Opened for reading and writing, because opening for writing alone would empty
                 // the file.
                 std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
                 // The captured length stands 8 bytes into a record header, after the two parts of
                 // the time.
                 f.seekp(static_cast<std::streamoff>(last + 8));
                 // Little-endian 0x7F000000, which is the 2,130,706,432 in the expected message.
                 const char huge[4] = {0, 0, 0, 0x7F};
                 f.write(huge, 4);
             }, "a record of 2130706432 bytes"},
        };
        for (const auto& c : cases) {
            // Written anew for every case, so the damage of one does not carry over into the next.
            test::write_pcap_file(file.string(), 1, records);
            // Confirms the computed size, from which the places of the damage are derived.
            ASSERT_EQ(std::filesystem::file_size(file), whole);
            c.damage();
            const Filled got = fill_all(file);
            EXPECT_EQ(got.error, c.error) << c.what << " " << size;
            const auto before = expected(records);
            // Every record but the last has to arrive, for all three kinds of damage.
            EXPECT_TRUE(got.packets == std::vector<Packet>(before.begin(), before.end() - 1)) << c.what << " " << size;
        }
    }
}

TEST(PcapReaderFill, ASlabKeepsItsPacketsWhileTheReaderGoesOnAndAfterItIsGone)
{
    test::TempFolder dir;
    const auto file = dir / "a.pcap";
    // Over 16 MiB, far beyond the reader's own block.
    const auto records = records_of(400, 50'000);
    // 400 records of at least 50,000 bytes make 20,000,000 bytes or more, so the reader has to
    // move on many times while the first slab is held.
    test::write_pcap_file(file.string(), 1, records);
    auto channel = make_packet_channel();
    PacketSlab first = channel.sender.take_slab();
    std::vector<Packet> rest;
    {
        auto reader = PcapReader::open(file);
        ASSERT_TRUE(reader.ok());
        ASSERT_TRUE(reader.value().fill(first).ok());
        // An empty first slab would leave nothing to check about its lifetime.
        ASSERT_FALSE(first.empty());
        for (;;) {
            PacketSlab slab = channel.sender.take_slab();
            auto filled = reader.value().fill(slab);
            ASSERT_TRUE(filled.ok());
            if (filled.value() == 0)
                break;
            // These packets are copied at once, while the first slab is left alone until the
            // reader is destroyed.
            append(rest, slab);
        }
    }
    std::vector<Packet> got;
    // Read only now. If the slab merely pointed into memory the reader reuses or frees, its bytes
    // would be wrong here.
    append(got, first);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_TRUE(got == expected(records));
}

TEST(PcapReaderFill, RecordByRecordReadingAfterASlabGoesOnWhereTheSlabEnded)
{
    test::TempFolder dir;
    const auto file = dir / "a.pcap";
    for (std::size_t size : {80, 1400}) {
        const auto records = records_of(3000, size);
        test::write_pcap_file(file.string(), 1, records);
        auto channel = make_packet_channel();
        auto reader = PcapReader::open(file);
        ASSERT_TRUE(reader.ok());
        PacketSlab slab = channel.sender.take_slab();
        // Filled once only; whatever the slab did not take is left for next.
        ASSERT_TRUE(reader.value().fill(slab).ok());
        std::vector<Packet> got;
        append(got, slab);
        // Both ways of reading must share one position. If next started behind it, records would
        // repeat, and if it started ahead of it, records that were read from the file but not put
        // into the slab would be missing.
        for (;;) {
            auto next = reader.value().next();
            ASSERT_TRUE(next.ok());
            if (!next.value())
                break;
            // Copied before the next call, so the comparison does not rely on how long the reader
            // keeps a record's bytes.
            got.push_back({Bytes(next.value()->data.begin(), next.value()->data.end()), next.value()->capture_time});
        }
        EXPECT_TRUE(got == expected(records)) << size;
    }
}

} // namespace
} // namespace zv
