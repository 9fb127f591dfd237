/*
 * Opens TCP sockets for listening and connecting, accepts connections and moves bytes. tcp_listen
 * and tcp_connect share first_address, which resolves the text and tries the addresses in turn
 * until one works; the other calls then act on the resulting TcpSocket. Failed socket calls come
 * back as an Error built from errno, while a signal that interrupts accept, receive or send only
 * repeats the call.
 */
#include "platforma/tcp.hpp"

#include "platforma/tcp_adresa.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace zv {

void TcpSocket::close_native(NativeSocket s) { ::close(static_cast<int>(s)); }

namespace {

int fd(const TcpSocket& s) { return static_cast<int>(s.native()); }

Error last_error() { return Error::from_errno(errno); }

struct AddrInfoList {
    addrinfo* head = nullptr;
    ~AddrInfoList()
    {
        if (head)
            freeaddrinfo(head);
    }
};

Result<void> resolve(std::string_view address, AddrInfoList& out)
{
    auto parts = split_socket_address(address);
    if (!parts)
        return parts.error();

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port must be a number; service names such as http are refused.
    hints.ai_flags = AI_NUMERICSERV;
    int rc = getaddrinfo(parts.value().host.c_str(), parts.value().port.c_str(), &hints, &out.head);
    // getaddrinfo returns its own codes, not errno values, so the text comes from gai_strerror.
    if (rc != 0)
        return Error::from_literal(ErrorKind::Io,
            std::string("failed to lookup address information: ") + gai_strerror(rc));
    return {};
}

// step does the bind or connect and must leave errno from its failing call, since the error is
// read right after it returns. The first address that succeeds wins; when all fail, the error of
// the last one tried is returned.
template <typename Step>
Result<TcpSocket> first_address(std::string_view address, Step step)
{
    AddrInfoList list;
    if (auto r = resolve(address, list); !r)
        return r.error();
    std::optional<Error> last;
    for (addrinfo* ai = list.head; ai; ai = ai->ai_next) {
        TcpSocket s(::socket(ai->ai_family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
        if (!s.is_open()) {
            last = last_error();
            continue;
        }
        if (step(s, ai))
            return s;
        last = last_error();
    }
    if (!last)
        return Error::from_literal(ErrorKind::InvalidInput, "could not resolve to any addresses");
    return *last;
}

} // namespace

Result<TcpSocket> tcp_listen(std::string_view address, int backlog)
{
    return first_address(address, [backlog](TcpSocket& s, const addrinfo* ai) {
        // && stops at a failed bind, so errno is still that of bind when first_address reads it.
        return ::bind(fd(s), ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd(s), backlog) == 0;
    });
}

Result<TcpSocket> tcp_connect(std::string_view address)
{
    return first_address(address, [](TcpSocket& s, const addrinfo* ai) {
        int rc;
        do
            rc = ::connect(fd(s), ai->ai_addr, ai->ai_addrlen);
        while (rc != 0 && errno == EINTR);
        return rc == 0;
    });
}

Result<std::uint16_t> tcp_local_port(const TcpSocket& socket)
{
    // sockaddr_storage has room for either family, and ss_family then tells which layout to read.
    // After listening on port 0 this gives the port the system picked.
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getsockname(fd(socket), reinterpret_cast<sockaddr*>(&ss), &len) != 0)
        return last_error();
    if (ss.ss_family == AF_INET)
        return static_cast<std::uint16_t>(ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port));
    if (ss.ss_family == AF_INET6)
        return static_cast<std::uint16_t>(ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port));
    return Error::from_literal(ErrorKind::Unsupported, "socket has no IP address");
}

Result<void> tcp_set_nonblocking(TcpSocket& socket, bool nonblocking)
{
    int flags = ::fcntl(fd(socket), F_GETFL);
    if (flags < 0)
        return last_error();
    flags = nonblocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    if (::fcntl(fd(socket), F_SETFL, flags) != 0)
        return last_error();
    return {};
}

Result<void> tcp_set_receive_timeout(TcpSocket& socket, std::chrono::milliseconds timeout)
{
    timeval tv{};
    // 1500 ms becomes 1 s and 500000 microseconds. Zero turns the limit off; an expired limit
    // reaches the caller of tcp_receive as an EAGAIN error.
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    if (::setsockopt(fd(socket), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0)
        return last_error();
    return {};
}

Result<std::optional<AcceptedConnection>> tcp_accept(TcpSocket& listener)
{
    for (;;) {
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        int c = ::accept4(fd(listener), reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
        if (c >= 0) {
            AcceptedConnection out{TcpSocket(c), PeerFamily::Other};
            if (peer.ss_family == AF_INET)
                out.peer_family = PeerFamily::Ipv4;
            else if (peer.ss_family == AF_INET6)
                out.peer_family = PeerFamily::Ipv6;
            return std::optional<AcceptedConnection>(std::move(out));
        }
        // An empty optional is a success: on a non-blocking listener it means that nobody is
        // waiting now.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return std::optional<AcceptedConnection>();
        // A signal, or a client that gave up before we took it: neither is the
        // listener's failure, so look at the next one.
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        return last_error();
    }
}

// Returns after one successful recv, so fewer bytes than the buffer holds is normal; 0 for a
// non-empty buffer means the peer has finished sending.
Result<std::size_t> tcp_receive(TcpSocket& socket, std::span<std::byte> buffer)
{
    for (;;) {
        ssize_t n = ::recv(fd(socket), buffer.data(), buffer.size(), 0);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            return last_error();
    }
}

Result<void> tcp_send_all(TcpSocket& socket, std::span<const std::byte> data)
{
    while (!data.empty()) {
        // MSG_NOSIGNAL turns a send on a broken connection into an EPIPE error instead of a
        // SIGPIPE, which by default ends the process.
        ssize_t n = ::send(fd(socket), data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return last_error();
        }
        // send may take only a part: of 1000 bytes, 600 accepted leaves the last 400 for the next
        // round. If a later round fails, the caller is not told how much had already gone out.
        data = data.subspan(static_cast<std::size_t>(n));
    }
    return {};
}

} // namespace zv
