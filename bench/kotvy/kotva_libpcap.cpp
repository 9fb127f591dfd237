// The floor of the road: a plain libpcap read loop over a capture, touching
// each packet's first byte. Prints packets, bytes, seconds, GB/s and Mpackets/s.
#include <pcap/pcap.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kotva-libpcap <file.pcap>\n");
        return 2;
    }
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap_t* p = pcap_open_offline(argv[1], error);
    if (!p) {
        std::fprintf(stderr, "kotva-libpcap: %s\n", error);
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t packets = 0, bytes = 0, sum = 0;
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    int rc = 0;
    while ((rc = pcap_next_ex(p, &header, &data)) == 1) {
        ++packets;
        bytes += header->caplen;
        if (header->caplen)
            sum += data[0];
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pcap_close(p);
    if (rc == -1)
        return 1;
    std::printf("kotva-libpcap packets %llu bytes %llu s %.3f GB/s %.3f Mpackets/s %.3f (%llu)\n",
                static_cast<unsigned long long>(packets), static_cast<unsigned long long>(bytes), s, bytes / s / 1e9,
                packets / s / 1e6, static_cast<unsigned long long>(sum & 1));
    return 0;
}
