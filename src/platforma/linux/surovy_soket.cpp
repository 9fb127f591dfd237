#include "platforma/surovy_soket.hpp"

#include <cerrno>
#include <cstring>
#include <optional>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zv {
namespace {

struct HoldingInterface {
    int index = 0;
    bool loopback = false;
};

std::optional<HoldingInterface> interface_holding(const Ipv4Address& wanted)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::nullopt;
    std::optional<HoldingInterface> found;
    for (ifaddrs* entry = list; entry != nullptr && !found; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr || entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        sockaddr_in address;
        std::memcpy(&address, entry->ifa_addr, sizeof address);
        if (std::memcmp(&address.sin_addr.s_addr, wanted.data(), 4) != 0)
            continue;
        unsigned index = ::if_nametoindex(entry->ifa_name);
        if (index != 0)
            found = HoldingInterface{static_cast<int>(index), (entry->ifa_flags & IFF_LOOPBACK) != 0};
    }
    ::freeifaddrs(list);
    return found;
}

// The receive ring: the kernel writes the datagrams into blocks that the
// reader walks and hands back, so one wake-up takes every datagram that came.
constexpr unsigned ring_block_bytes = 1u << 20; // holds the largest datagram
constexpr unsigned ring_blocks = raw_socket_receive_buffer_bytes / ring_block_bytes;
constexpr unsigned ring_frame_bytes = 2048;
// A block not yet full is handed over after this long, so a quiet socket's
// datagrams do not wait for the block to fill.
constexpr unsigned ring_block_timeout_ms = 10;

class PacketRing final : public RawSocket {
public:
    PacketRing(int fd, bool loopback, void* ring)
        : m_fd(fd), m_loopback(loopback), m_ring(static_cast<std::uint8_t*>(ring))
    {
    }
    ~PacketRing() override
    {
        ::munmap(m_ring, std::size_t{ring_block_bytes} * ring_blocks);
        ::close(m_fd);
    }
    PacketRing(const PacketRing&) = delete;
    PacketRing& operator=(const PacketRing&) = delete;

    bool receive_batch(RawDatagramSink& sink) override
    {
        if (!user_owns(block(m_next))) {
            pollfd wait{m_fd, POLLIN | POLLERR, 0};
            int ready = ::poll(&wait, 1, raw_socket_receive_timeout_ms);
            if (ready < 0)
                return errno == EINTR;
            if ((wait.revents & (POLLERR | POLLNVAL)) != 0 && !user_owns(block(m_next))) {
                int code = 0;
                socklen_t length = sizeof code;
                // An error the socket reported (the adapter went away) ends the reader.
                if ((wait.revents & POLLNVAL) != 0
                    || ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &code, &length) != 0 || code != 0)
                    return false;
            }
        }
        // Every block the kernel has handed over, oldest first.
        bool going = true;
        for (unsigned walked = 0; going && walked < ring_blocks && user_owns(block(m_next)); ++walked) {
            going = take_block(*block(m_next), sink);
            hand_back(*block(m_next));
            m_next = (m_next + 1) % ring_blocks;
        }
        return true;
    }

private:
    tpacket_block_desc* block(unsigned i) const
    {
        return reinterpret_cast<tpacket_block_desc*>(m_ring + std::size_t{i} * ring_block_bytes);
    }
    static bool user_owns(const tpacket_block_desc* b)
    {
        return (__atomic_load_n(&b->hdr.bh1.block_status, __ATOMIC_ACQUIRE) & TP_STATUS_USER) != 0;
    }
    static void hand_back(tpacket_block_desc& b)
    {
        __atomic_store_n(&b.hdr.bh1.block_status, TP_STATUS_KERNEL, __ATOMIC_RELEASE);
    }

    // False when the sink has no more room.
    bool take_block(const tpacket_block_desc& b, RawDatagramSink& sink)
    {
        const auto* base = reinterpret_cast<const std::uint8_t*>(&b);
        std::uint32_t offset = b.hdr.bh1.offset_to_first_pkt;
        for (std::uint32_t k = 0; k < b.hdr.bh1.num_pkts && offset < ring_block_bytes; ++k) {
            const auto* frame = reinterpret_cast<const tpacket3_hdr*>(base + offset);
            const auto* from = reinterpret_cast<const sockaddr_ll*>(base + offset + TPACKET_ALIGN(sizeof(tpacket3_hdr)));
            const std::uint32_t next = frame->tp_next_offset;
            // Loopback shows every datagram twice, once leaving and once
            // arriving; the arriving copy alone stands for it, as on a raw socket.
            const bool wanted = from->sll_protocol == htons(ETH_P_IP)
                             && !(m_loopback && from->sll_pkttype == PACKET_OUTGOING)
                             && frame->tp_net + std::size_t{frame->tp_snaplen} <= ring_block_bytes - offset;
            if (wanted) {
                const std::span<std::uint8_t> into = sink.room(frame->tp_snaplen);
                if (into.size() < frame->tp_snaplen)
                    return false;
                std::memcpy(into.data(), base + offset + frame->tp_net, frame->tp_snaplen);
                sink.keep(frame->tp_snaplen, std::uint64_t{frame->tp_sec} * 1'000'000u + frame->tp_nsec / 1000u);
            }
            if (next == 0)
                break;
            offset += next;
        }
        return true;
    }

    int m_fd;
    bool m_loopback;
    std::uint8_t* m_ring;
    unsigned m_next = 0;
};

} // namespace

Result<std::unique_ptr<RawSocket>> open_raw_socket(const Ipv4Address& address)
{
    // Protocol 0 delivers nothing until bind names both the protocol and the
    // interface, so no datagram of another interface slips in before the bind.
    // Only ETH_P_ALL taps are shown the interface's outgoing datagrams, so
    // IPv4 is picked out per datagram.
    int fd = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Error::from_os(errno, "socket");

    void* ring = MAP_FAILED;
    const std::size_t ring_bytes = std::size_t{ring_block_bytes} * ring_blocks;
    auto give_up = [&](int code, const char* step) {
        if (ring != MAP_FAILED)
            ::munmap(ring, ring_bytes);
        ::close(fd);
        return Error::from_os(code, step);
    };
    auto holder = interface_holding(address);
    if (!holder)
        return give_up(EADDRNOTAVAIL, "bind");

    // The ring before the bind, so that no datagram waits in the plain queue.
    int version = TPACKET_V3;
    if (::setsockopt(fd, SOL_PACKET, PACKET_VERSION, &version, sizeof version) != 0)
        return give_up(errno, "PACKET_VERSION");
    tpacket_req3 request{};
    request.tp_block_size = ring_block_bytes;
    request.tp_block_nr = ring_blocks;
    request.tp_frame_size = ring_frame_bytes;
    request.tp_frame_nr = ring_block_bytes / ring_frame_bytes * ring_blocks;
    request.tp_retire_blk_tov = ring_block_timeout_ms;
    if (::setsockopt(fd, SOL_PACKET, PACKET_RX_RING, &request, sizeof request) != 0)
        return give_up(errno, "PACKET_RX_RING");
    ring = ::mmap(nullptr, ring_bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (ring == MAP_FAILED)
        return give_up(errno, "mmap");

    sockaddr_ll local{};
    local.sll_family = AF_PACKET;
    local.sll_protocol = htons(ETH_P_ALL);
    local.sll_ifindex = holder->index;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return give_up(errno, "bind");
    return std::unique_ptr<RawSocket>(new PacketRing(fd, holder->loopback, ring));
}

} // namespace zv
