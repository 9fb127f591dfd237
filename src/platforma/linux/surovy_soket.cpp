#include "platforma/surovy_soket.hpp"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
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

std::uint64_t realtime_now_us()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec < 0)
        return 0;
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

class PacketSocket final : public RawSocket {
public:
    PacketSocket(int fd, bool loopback) : m_fd(fd), m_loopback(loopback) {}
    ~PacketSocket() override { ::close(m_fd); }
    PacketSocket(const PacketSocket&) = delete;
    PacketSocket& operator=(const PacketSocket&) = delete;

    RawReceive receive(std::span<std::uint8_t> buffer) override
    {
        sockaddr_ll from{};
        socklen_t from_length = sizeof from;
        ssize_t n = ::recvfrom(m_fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &from_length);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                return {};
            return RawReceive{RawReceive::Kind::Failed, 0, 0};
        }
        if (from.sll_protocol != htons(ETH_P_IP))
            return {};
        // Loopback shows every datagram twice, once leaving and once arriving;
        // the arriving copy alone stands for it, as on a raw socket.
        if (m_loopback && from.sll_pkttype == PACKET_OUTGOING)
            return {};
        return RawReceive{RawReceive::Kind::Datagram, static_cast<std::size_t>(n), realtime_now_us()};
    }

private:
    int m_fd;
    bool m_loopback;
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

    auto holder = interface_holding(address);
    if (!holder) {
        ::close(fd);
        return Error::from_os(EADDRNOTAVAIL, "bind");
    }
    sockaddr_ll local{};
    local.sll_family = AF_PACKET;
    local.sll_protocol = htons(ETH_P_ALL);
    local.sll_ifindex = holder->index;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        int code = errno;
        ::close(fd);
        return Error::from_os(code, "bind");
    }

    // The forced size passes net.core.rmem_max when the process may; the plain
    // one is capped by it otherwise. Neither result matters for reading.
    int size = raw_socket_receive_buffer_bytes;
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        (void)::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    timeval timeout{0, raw_socket_receive_timeout_ms * 1000};
    (void)::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

    return std::unique_ptr<RawSocket>(new PacketSocket(fd, holder->loopback));
}

} // namespace zv
