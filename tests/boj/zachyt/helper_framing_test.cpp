/*
 * Checks the byte format and the control lines that a capture helper and its reader exchange.
 * Records are appended to a byte stream and cut off its front again, and each cut answers with a
 * record, a request for more bytes or a refusal. The round trip, the exact header bytes and the
 * refusals are tested apart, so that a fault made alike in writer and reader still shows. The
 * control tests hold the parser to exact, case-sensitive lines.
 */
#include "boj/zachyt/helper_control.hpp"
#include "boj/zachyt/helper_framing.hpp"

#include <gtest/gtest.h>

#include <numeric>

namespace zv {
namespace {

struct Sent {
    HelperRecordKind kind;
    std::uint32_t link_type;
    std::uint32_t source_index;
    std::uint64_t capture_time;
    std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> bytes_of(std::size_t n, std::uint8_t seed)
{
    std::vector<std::uint8_t> v(n);
    // The byte counter wraps: with seed 9, element 247 is 0 again, so long payloads repeat every
    // 256 bytes.
    std::iota(v.begin(), v.end(), seed);
    return v;
}

TEST(HelperFraming, RecordsComeBackWholeHoweverTheStreamIsCut)
{
    // The rows sit on the edges of the format: records without data, a packet of exactly
    // helper_record_max_length, and a capture time that needs all 64 bits. One byte more than that
    // length is refused further down.
    const std::vector<Sent> sent = {
        {HelperRecordKind::Started, 0, 2, 0, {}},
        {HelperRecordKind::Packet, 101, 0, 1'700'000'000'123'456ull, bytes_of(60, 1)},
        {HelperRecordKind::Packet, 1, 7, 0xfedc'ba98'7654'3210ull, bytes_of(1514, 9)},
        {HelperRecordKind::Dropped, 0, 0, 42, {}},
        {HelperRecordKind::Packet, 101, 1, 5, bytes_of(helper_record_max_length, 3)},
        {HelperRecordKind::Packet, 101, 1, 6, {}},
    };
    std::vector<std::uint8_t> stream;
    for (const auto& s : sent)
        append_helper_record(stream, s.kind, s.link_type, s.source_index, s.capture_time, s.data);

    // Fed in pieces of every size from 1 byte to all at once, as reads from a pipe come.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{24}, std::size_t{4096}, stream.size()}) {
        std::vector<std::uint8_t> pending;
        std::vector<Sent> got;
        // The last piece is usually shorter, hence the std::min. A piece of 24 bytes is exactly
        // one header, so the Started record, which has no data, is complete after the first piece.
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            pending.insert(pending.end(), stream.begin() + at, stream.begin() + std::min(stream.size(), at + piece));
            // One piece can complete several records; with the whole stream in one piece all six
            // come out here. The loop leaves on NeedMore, which an emptied buffer must give as
            // well.
            for (;;) {
                auto cut = cut_helper_record(pending);
                // ASSERT leaves the test at once. Going on after a refusal would store a
                // meaningless record and might never reach NeedMore.
                ASSERT_NE(cut.status, HelperRecordCut::Status::Malformed) << piece;
                if (cut.status == HelperRecordCut::Status::NeedMore)
                    break;
                const auto& r = cut.record;
                got.push_back({r.kind, r.link_type, r.source_index, r.capture_time, {r.data.begin(), r.data.end()}});
                // The data was copied into got on the line above, so removing the consumed bytes
                // cannot disturb what is compared later.
                pending.erase(pending.begin(), pending.begin() + cut.consumed);
            }
        }
        // Nothing may be left over: the consumed counts have to add up to the stream's length.
        EXPECT_TRUE(pending.empty()) << piece;
        ASSERT_EQ(got.size(), sent.size()) << piece;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(got[i].kind, sent[i].kind) << piece << " " << i;
            EXPECT_EQ(got[i].link_type, sent[i].link_type) << piece << " " << i;
            EXPECT_EQ(got[i].source_index, sent[i].source_index) << piece << " " << i;
            EXPECT_EQ(got[i].capture_time, sent[i].capture_time) << piece << " " << i;
            EXPECT_EQ(got[i].data, sent[i].data) << piece << " " << i;
        }
    }
}

TEST(HelperFraming, TheHeaderIsLittleEndianAndFixed)
{
    std::vector<std::uint8_t> out;
    const std::uint8_t payload[] = {0xaa, 0xbb};
    append_helper_record(out, HelperRecordKind::Packet, 0x65, 0x0102'0304, 0x1122'3344'5566'7788ull, payload);
    // Length 2, kind 1 in two bytes, two zero bytes, link type 0x65, source index 0x01020304 and
    // the 64-bit time, each lowest byte first: 24 header bytes, then the payload.
    const std::vector<std::uint8_t> want = {2,    0,    0,    0,    1,    0,    0,    0,    0x65, 0,    0,    0,    4,
                                            3,    2,    1,    0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0xaa, 0xbb};
    EXPECT_EQ(out, want);
}

TEST(HelperFraming, WhatIsNotARecordOfOursIsRefused)
{
    // Builds a bare header with no payload behind it. header(3, 4, 0) starts 03 00 00 00 04 00 00
    // 00. Because the announced bytes are absent, a reader that waited for them would say
    // NeedMore, so these cases also require the refusal to come from the header alone.
    auto header = [](std::uint32_t length, std::uint16_t kind, std::uint16_t zero) {
        std::vector<std::uint8_t> h(helper_record_header_bytes, 0);
        for (int i = 0; i < 4; ++i)
            h[i] = static_cast<std::uint8_t>(length >> (8 * i));
        h[4] = static_cast<std::uint8_t>(kind);
        h[5] = static_cast<std::uint8_t>(kind >> 8);
        h[6] = static_cast<std::uint8_t>(zero);
        return h;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"kind 0", header(0, 0, 0)},
        {"kind 5", header(0, 5, 0)},
        {"the zero field set", header(0, 1, 1)},
        {"longer than any packet", header(helper_record_max_length + 1, 1, 0)},
        {"a length of 0xffffffff", header(0xffffffffu, 1, 0)},
        {"started with bytes", header(1, 2, 0)},
        {"dropped with bytes", header(3, 4, 0)},
        {"text where a header belongs", std::vector<std::uint8_t>(30, 'x')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cut_helper_record(c.bytes).status, HelperRecordCut::Status::Malformed) << c.what;

    // A failure record carries its text as data, unchanged, with the separator and the spaces in
    // it.
    auto failed = std::vector<std::uint8_t>{};
    append_helper_failure(failed, "kod:adapter_nepustil|zva: socket 1");
    auto cut = cut_helper_record(failed);
    ASSERT_EQ(cut.status, HelperRecordCut::Status::Record);
    EXPECT_EQ(std::string(cut.record.data.begin(), cut.record.data.end()), "kod:adapter_nepustil|zva: socket 1");
}

TEST(HelperControlLines, OnlyTheThreeLinesOfTheContract)
{
    struct Case {
        const char* line;
        bool ok;
        HelperControl::Kind kind;
        const char* source;
    };
    // Refused rows leave kind and source at placeholder values, which are not compared. Doubled or
    // trailing spaces, other letter case and a carriage return each make a line invalid.
    const Case cases[] = {
        {"start vlastni", true, HelperControl::Kind::Start, "vlastni"},
        {"start npcap", true, HelperControl::Kind::Start, "npcap"},
        {"stop", true, HelperControl::Kind::Stop, ""},
        {"start", false, {}, ""},
        {"start  npcap", false, {}, ""},
        {"start npcap ", false, {}, ""},
        {"start NPCAP", false, {}, ""},
        {"start eth0", false, {}, ""},
        {"start vlastni;rm -rf /", false, {}, ""},
        {"stop\r", false, {}, ""},
        {"", false, {}, ""},
        {"STOP", false, {}, ""},
    };
    for (const auto& c : cases) {
        auto got = parse_helper_control(c.line);
        ASSERT_EQ(got.has_value(), c.ok) << c.line;
        if (got) {
            EXPECT_EQ(got->kind, c.kind) << c.line;
            EXPECT_EQ(got->source, c.source) << c.line;
        }
    }
    EXPECT_EQ(helper_start_line("npcap"), "start npcap\n");
    // The built line has 14 characters with its newline. The parser takes a line without it, so
    // the first 13 are passed on.
    EXPECT_EQ(parse_helper_control(std::string_view(helper_start_line("vlastni")).substr(0, 13))->source, "vlastni");
}

} // namespace
} // namespace zv
