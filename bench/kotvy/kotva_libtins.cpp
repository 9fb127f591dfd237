// The road's yardstick: a libtins stream follower over a capture, counting
// the bytes of every TCP stream. Prints packets, stream bytes, seconds, GB/s
// (of the file's packet bytes) and Mpackets/s.
#include <tins/tcp_ip/stream_follower.h>
#include <tins/tins.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>

// Feeds each packet of the capture to a stream follower and reports the totals. The callbacks are
// registered before the loop starts; process_packet then calls them as stream data becomes
// available, and they add to a counter shared by all streams. Wrong usage returns 2, and an
// exception from opening or reading the file returns 1.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kotva-libtins <file.pcap>\n");
        return 2;
    }
    std::uint64_t packets = 0, bytes = 0, stream_bytes = 0;
    try {
        Tins::FileSniffer sniffer(argv[1]);
        Tins::TCPIP::StreamFollower follower;
        // Also follows connections whose handshake is not in the capture.
        follower.follow_partial_streams(true);
        follower.new_stream_callback([&](Tins::TCPIP::Stream& stream) {
            // libtins drops a payload once its callback returns, by default, so each size() counts
            // only new bytes.
            stream.client_data_callback(
                [&](Tins::TCPIP::Stream& s) { stream_bytes += s.client_payload().size(); });
            stream.server_data_callback(
                [&](Tins::TCPIP::Stream& s) { stream_bytes += s.server_payload().size(); });
        });
        // Started after the file is opened, so only the packet loop is timed.
        const auto start = std::chrono::steady_clock::now();
        sniffer.sniff_loop([&](Tins::Packet& packet) {
            ++packets;
            if (const Tins::PDU* pdu = packet.pdu())
                bytes += pdu->size();
            follower.process_packet(packet);
            // Returning false would end the loop early.
            return true;
        });
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("kotva-libtins packets %llu bytes %llu stream-bytes %llu s %.3f GB/s %.3f Mpackets/s %.3f\n",
                    static_cast<unsigned long long>(packets), static_cast<unsigned long long>(bytes),
                    static_cast<unsigned long long>(stream_bytes), s, bytes / s / 1e9, packets / s / 1e6);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kotva-libtins: %s\n", e.what());
        return 1;
    }
    return 0;
}
