/*
 * Builds the starting inputs for run_framing_fuzz_input, each a mode byte, a control byte and a
 * body from the frame and packet builders. One sample stream feeds the cutter, LZ4 and packet
 * seeds. The two leading bytes follow the way that function reads them, so a change to its switch
 * or its use of control must be repeated here, or the seeds exercise something else.
 */
#include "podpora/framing_fuzz_body.hpp"
#include "podpora/game_frame_builder.hpp"
#include "podpora/tcp_packet_builder.hpp"

#include <algorithm>

namespace zv::test {
namespace {

Bytes with_mode(std::uint8_t mode, std::uint8_t control, const Bytes& body)
{
    Bytes out(body.size() + 2);
    out[0] = mode;
    out[1] = control;
    std::copy(body.begin(), body.end(), out.begin() + 2);
    return out;
}

Bytes sample_stream()
{
    const Bytes a = game_frame(0x0438, Bytes{1, 2, 3, 4});
    const Bytes b = game_frame(0x1156, Bytes(40, 0x41), {.marker = 0xF2});
    // Three containers deep, with plain frames beside the inner ones at the first two levels.
    const Bytes nested = container_frame(concat({a, container_frame(concat({b, container_frame(a)}))}));
    return concat({time_sync_frame(1'700'000'000'000), a, Bytes(3, 0), nested, b, time_sync_frame(1'700'000'000'100)});
}

} // namespace

std::vector<std::vector<std::uint8_t>> framing_fuzz_seeds()
{
    std::vector<Bytes> seeds;
    const Bytes stream = sample_stream();
    // Controls 0 and 1 both cut byte by byte, the first out of sync, the second in sync.
    seeds.push_back(with_mode(0, 0, stream));
    seeds.push_back(with_mode(0, 1, stream));
    // Control 14 starts out of sync and cuts in 8-byte pieces, with two stray bytes before the
    // first frame.
    seeds.push_back(with_mode(0, 14, concat({Bytes{0x33, 0x0E}, stream})));

    const Bytes inner = concat({game_frame(1, Bytes{1}), container_frame(game_frame(2, Bytes(30, 2)))});
    seeds.push_back(with_mode(1, 0, container_payload(inner)));
    seeds.push_back(with_mode(1, 3, container_payload(concat({inner, inner}))));
    seeds.push_back(with_mode(2, 40, lz4_compress(stream)));
    // The match is longer than its offset, so it overlaps its own output: "ab" is repeated for 30
    // more bytes, then "c", 33 in all. Control 2 gives room for 74.
    seeds.push_back(with_mode(2, 2, Lz4BlockWriter().sequence(Bytes{'a', 'b'}, 2, 30).last(Bytes{'c'}).block()));

    for (std::uint8_t link = 0; link < 5; ++link) {
        // Same order as link_types in fuzz_packets, because link is also the control byte that
        // picks the type there.
        const int types[] = {kLinkNull, kLinkEthernet, kLinkRaw12, kLinkRaw, kLinkLoop};
        Bytes run;
        TcpPacketSpec spec;
        // 128 below the 32-bit wrap, so payload bytes past the 128th are numbered from zero again.
        spec.sequence = 0xFFFFFF80u;
        for (std::size_t at = 0; at < stream.size(); at += 100) {
            spec.payload.assign(stream.begin() + static_cast<std::ptrdiff_t>(at),
                stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), at + 100)));
            Bytes packet = tcp_packet(types[link], spec);
            // The length prefix is one byte. Uncut, a 260-byte packet would be announced as 4 and
            // its remainder read as further packets.
            if (packet.size() > 255)
                packet.resize(255);
            run.push_back(static_cast<std::uint8_t>(packet.size()));
            run.insert(run.end(), packet.begin(), packet.end());
            // Advances by the payload, not the packet with its headers, so the segments join
            // without a gap.
            spec.sequence += static_cast<std::uint32_t>(spec.payload.size());
        }
        seeds.push_back(with_mode(3, link, run));
    }
    return seeds;
}

} // namespace zv::test
