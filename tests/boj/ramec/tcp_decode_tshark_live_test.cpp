// decode_tcp_packet against tshark on traffic captured live from the loopback
// device: a real kernel's segments, options and sizes rather than our generator's.
#include "boj/ramec/tcp_segment.hpp"

#include "podpora/pcap_file_reader.hpp"
#include "podpora/tshark_fields.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace zv {
namespace {

// Owns one socket and closes it at the end of its scope; -1, as returned by a failed socket or
// accept, means there is nothing to close. Build it in place as below, since a copy would close
// the same descriptor a second time.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

TEST(DecodeTcpPacketAgainstTsharkLive, LoopbackCapture)
{
    // Without these the test is skipped instead of failed, so an ordinary user's run stays green.
    if (::geteuid() != 0 || std::system("dumpcap -v >/dev/null 2>&1") != 0 || !test::tshark_present())
        GTEST_SKIP() << "needs root, dumpcap and tshark";

    Fd listener{::socket(AF_INET, SOCK_STREAM, 0)};
    ASSERT_GE(listener.fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port stays 0 from the zeroed struct, so the kernel picks a free one. getsockname reads
    // it back below, because the capture filter and the direction check both need it.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener.fd, 1), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(listener.fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const int port = ntohs(addr.sin_port);

    const std::string path =
        (std::filesystem::temp_directory_path() / ("zv-live-" + std::to_string(::getpid()) + ".pcap")).string();
    // -P asks for pcap instead of pcapng, the format whose 24-byte header is awaited below. The
    // capture stops by itself after 8 seconds, so the whole conversation must fit in that time.
    const std::string cmd = "dumpcap -q -P -i lo -f 'tcp port " + std::to_string(port) + "' -a duration:8 -w '" + path +
        "' >/dev/null 2>&1";
    std::thread capture([&] { (void)std::system(cmd.c_str()); });
    // dumpcap writes the file header once it captures; give it a little more after that.
    for (int i = 0; i < 100 && !(std::filesystem::exists(path) && std::filesystem::file_size(path) >= 24); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The loop above gives up after 100 waits of 50 ms, about 5 seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    std::size_t sent = 0;
    {
        // Both sockets live in this inner block so that they close, and their FINs are sent, while
        // dumpcap is still running. The saw_fin check depends on that.
        Fd client{::socket(AF_INET, SOCK_STREAM, 0)};
        // The kernel completes the handshake from the listen queue, so connect returns before
        // accept is called and one thread can play both ends.
        ASSERT_EQ(::connect(client.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        Fd server{::accept(listener.fd, nullptr, nullptr)};
        ASSERT_GE(server.fd, 0);
        std::vector<std::uint8_t> buf(70'000, 0x5A), sink(70'000);
        // From one byte to 65,000, 77,011 bytes in total, so very small and very large segments
        // both reach the decoder.
        for (std::size_t n : {1u, 7u, 100u, 1400u, 1500u, 9000u, 65'000u, 3u}) {
            ASSERT_EQ(::send(client.fd, buf.data(), n, 0), static_cast<ssize_t>(n));
            sent += n;
            std::size_t got = 0;
            // TCP keeps no message borders, so one send may arrive in several reads.
            while (got < n) {
                const ssize_t r = ::recv(server.fd, sink.data(), sink.size(), 0);
                ASSERT_GT(r, 0);
                got += static_cast<std::size_t>(r);
            }
            // Waiting for the reply finishes one round before the next send, so two sizes cannot
            // merge into one segment.
            ASSERT_EQ(::send(server.fd, "ok", 2, 0), 2);
            ASSERT_EQ(::recv(client.fd, sink.data(), 2, MSG_WAITALL), 2);
        }
    }
    // dumpcap has exited once this returns, so the file is complete before it is read.
    capture.join();

    const test::PcapFile file = test::read_pcap_file(path);
    const auto theirs = test::tshark_facts(path);
    std::filesystem::remove(path);
    // Checked before the loop, which uses one index for both lists.
    ASSERT_EQ(theirs.size(), file.records.size());
    ASSERT_GT(file.records.size(), 10u);
    std::size_t client_bytes = 0;
    bool saw_syn = false, saw_fin = false;
    for (std::size_t i = 0; i < file.records.size(); ++i) {
        const auto ours = test::our_facts(file.link_type, file.records[i].bytes);
        EXPECT_EQ(ours, theirs[i]) << "frame " << i + 1;
        const TcpSegment s = decode_tcp_packet(file.link_type, file.records[i].bytes);
        // Only segments towards the listener count; the "ok" replies go the other way and would
        // add 16 bytes.
        if (s.kind != SegmentKind::Unusable && s.destination_port == port)
            client_bytes += s.payload.size();
        saw_syn = saw_syn || s.syn;
        saw_fin = saw_fin || s.kind == SegmentKind::Ends;
    }
    EXPECT_EQ(client_bytes, sent);
    EXPECT_TRUE(saw_syn);
    EXPECT_TRUE(saw_fin);
}

} // namespace
} // namespace zv
