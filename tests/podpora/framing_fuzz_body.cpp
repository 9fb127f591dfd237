/*
 * Turns one byte string into one run of a framing stage: the first byte picks the stage, the
 * second tunes it and the rest is its input. Each stage function sets up its own state, runs the
 * real decoder code and checks the result through require, which ends the process on a broken
 * rule. Malformed input is expected, so a refused decode is no failure; only broken bounds or
 * disagreeing results are.
 */
#include "podpora/framing_fuzz_body.hpp"

#include "boj/ramec/game_frame.hpp"
#include "boj/ramec/lz4_block.hpp"
#include "boj/ramec/packet_path.hpp"
#include "boj/ramec/stream_cutter.hpp"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zv::test {
namespace {

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
        std::abort();
    }
}

void check_messages(const std::vector<GameMessage>& messages)
{
    for (const auto& m : messages) {
        require(m.code != kContainerCode, "a container reached the output");
        require(m.payload.size() <= kMaxFrameLength, "a payload longer than any frame");
    }
}

// Cutting in pieces must give what cutting all at once gives.
void fuzz_cutter(std::uint8_t control, std::span<const std::uint8_t> data)
{
    GameFlow whole;
    // The low bit decides whether both flows start in sync; they must start alike for the
    // comparison to mean anything.
    whole.synced = control & 1;
    std::vector<GameMessage> at_once;
    cut_game_stream(whole, data, at_once);
    check_messages(at_once);

    GameFlow split;
    split.synced = control & 1;
    std::vector<GameMessage> in_pieces;
    // The upper seven bits give pieces of 1 to 128 bytes: control 14 gives 8. Without the added 1,
    // a zero piece would keep the loop from advancing.
    const std::size_t piece = 1 + (control >> 1);
    for (std::size_t at = 0; at < data.size(); at += piece)
        cut_game_stream(split, data.subspan(at, std::min(piece, data.size() - at)), in_pieces);
    require(at_once == in_pieces, "split and whole cuts differ");
    // Equal messages aren't enough: the leftover bytes and the sync flag decide how the next data
    // would be cut.
    require(whole.stream == split.stream && whole.synced == split.synced, "split and whole leave different state");
    require(whole.stream.size() <= kMaxUnparsedBytes, "stream buffer over its bound");
}

void fuzz_container(std::uint8_t control, std::span<const std::uint8_t> data)
{
    ExpansionBudget budget;
    std::vector<GameMessage> out;
    expand_game_frame(kContainerCode, data, control % 6, out, budget);
    check_messages(out);
    require(out.size() <= kMaxExpandedMessages, "message bound exceeded");
    // An unsigned budget taken below zero wraps to a huge number, which is how an upper bound
    // catches an underflow.
    require(budget.bytes_left <= kMaxExpandedBytes, "byte budget underflow");
}

void fuzz_lz4(std::uint8_t control, std::span<const std::uint8_t> data)
{
    // Room from 0 to 9435 bytes, unrelated to the block, so outputs both too small and too large
    // are tried.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(control) * 37);
    const auto n = decode_lz4_block(data, out);
    require(!n || *n <= out.size(), "LZ4 produced more than its room");
}

void fuzz_packets(std::uint8_t control, std::span<const std::uint8_t> data)
{
    const int link_types[] = {kLinkNull, kLinkEthernet, kLinkRaw12, kLinkRaw, kLinkLoop};
    const int link_type = link_types[control % 5];
    PacketPath path;
    std::vector<TimedMessage> dispatched;
    std::uint64_t now_us = 1'700'000'000'000'000;
    // Each packet: a length byte, then that many bytes.
    while (!data.empty()) {
        // The length byte may promise more than is left: 200 with 50 bytes behind it takes 50. A
        // zero length still uses up its own byte, so the loop ends.
        const std::size_t n = std::min<std::size_t>(data[0], data.size() - 1);
        path.take_packet(link_type, data.subspan(1, n), control >> 7, now_us, dispatched);
        // The low four bits of the length also move the clock, by 0 to 1.5 seconds: length 0x2A
        // gives 10, so one second. This must be read before data moves on.
        now_us += 1000 * (data[0] & 0x0F) * 100;
        data = data.subspan(1 + n);
        require(path.flows().size() <= kMaxFlows, "flow table over its bound");
        // Checked after every packet, so a bound exceeded for a moment is caught too.
        for (const auto& [key, flow] : path.flows().flows()) {
            require(flow.stored.size() <= kMaxStoredSegments + 1, "too many stored segments");
            require(flow.backlog_bytes <= kMaxBacklogBytes, "backlog over its bound");
        }
    }
    for (const auto& m : dispatched)
        require(m.message.code != kContainerCode, "a container was dispatched");
}

} // namespace

void run_framing_fuzz_input(std::span<const std::uint8_t> data)
{
    if (data.size() < 2)
        return;
    const std::uint8_t mode = data[0];
    const std::uint8_t control = data[1];
    const auto rest = data.subspan(2);
    // The remainder gives every mode byte a stage: 7 runs the packet path just as 3 does.
    switch (mode % 4) {
    case 0: fuzz_cutter(control, rest); break;
    case 1: fuzz_container(control, rest); break;
    case 2: fuzz_lz4(control, rest); break;
    default: fuzz_packets(control, rest); break;
    }
}

} // namespace zv::test
