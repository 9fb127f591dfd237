/*
 * Provides TCP listening, connecting, accepting and transfer over Winsock. Listening and
 * connecting share one path: start Winsock, split and resolve the address, then try each result
 * until one works. Accept, receive and send repeat calls that were merely interrupted, and other
 * failures come back as system errors. The functions that take an existing socket do not start
 * Winsock, so they rely on it being up already.
 */
#include "platforma/tcp.hpp"

#include "platforma/tcp_adresa.hpp"
#include "platforma/windows/text_windows.hpp"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <string>

namespace zv {

namespace {

SOCKET sock(const TcpSocket& s) { return static_cast<SOCKET>(s.native()); }

// Must be called straight after the failing call, since a later Winsock call may replace the code.
Error last_error() { return windows::os_error(static_cast<DWORD>(WSAGetLastError())); }

// Winsock counts its users; the first socket call of the process starts it
// and it stays up until the end.
Result<void> ensure_winsock()
{
    // The static runs once even when several threads arrive together. Its result is kept, so a
    // failed start fails each later call too.
    static const int started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (started != 0)
        return windows::os_error(static_cast<DWORD>(started));
    return {};
}

struct AddrInfoList {
    ADDRINFOW* head = nullptr;
    ~AddrInfoList()
    {
        if (head)
            FreeAddrInfoW(head);
    }
};

// Winsock must be up before GetAddrInfoW is called. On success the list belongs to out, which
// frees it.
Result<void> resolve(std::string_view address, AddrInfoList& out)
{
    if (auto r = ensure_winsock(); !r)
        return r.error();
    auto parts = split_socket_address(address);
    if (!parts)
        return parts.error();

    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port must be a number; a service name such as "http" is refused instead of looked up.
    hints.ai_flags = AI_NUMERICSERV;
    std::wstring wide_host = windows::to_wide(parts.value().host);
    std::wstring wide_port = windows::to_wide(parts.value().port);
    int rc = GetAddrInfoW(wide_host.c_str(), wide_port.c_str(), &hints, &out.head);
    // GetAddrInfoW returns its error code directly, so WSAGetLastError is not asked.
    if (rc != 0)
        return Error::from_literal(ErrorKind::Io,
            "failed to lookup address information: " + windows::system_error_text(static_cast<DWORD>(rc)));
    return {};
}

template <typename Step>
Result<TcpSocket> first_address(std::string_view address, Step step)
{
    AddrInfoList list;
    if (auto r = resolve(address, list); !r)
        return r.error();
    std::optional<Error> last;
    for (ADDRINFOW* ai = list.head; ai; ai = ai->ai_next) {
        SOCKET raw = WSASocketW(ai->ai_family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
        if (raw == INVALID_SOCKET) {
            last = last_error();
            continue;
        }
        TcpSocket s(static_cast<NativeSocket>(raw));
        if (step(s, ai))
            return s;
        // Read while s is still in scope, before the end of the iteration can disturb the step's
        // code.
        last = last_error();
    }
    if (!last)
        return Error::from_literal(ErrorKind::InvalidInput, "could not resolve to any addresses");
    return *last;
}

} // namespace

void TcpSocket::close_native(NativeSocket s) { closesocket(static_cast<SOCKET>(s)); }

Result<TcpSocket> tcp_listen(std::string_view address, int backlog)
{
    return first_address(address, [backlog](TcpSocket& s, const ADDRINFOW* ai) {
        // Without this another program could bind the same port with
        // SO_REUSEADDR and take over connections meant for us.
        BOOL exclusive = TRUE;
        // Has to be set before bind to have an effect on it.
        setsockopt(sock(s), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
        // A failed bind skips listen, so the recorded code belongs to the call that failed.
        return bind(sock(s), ai->ai_addr, static_cast<int>(ai->ai_addrlen)) == 0 && listen(sock(s), backlog) == 0;
    });
}

Result<TcpSocket> tcp_connect(std::string_view address)
{
    return first_address(address, [](TcpSocket& s, const ADDRINFOW* ai) {
        return connect(sock(s), ai->ai_addr, static_cast<int>(ai->ai_addrlen)) == 0;
    });
}

// Asks the system for the bound address, so after listening on port 0 this gives the port it
// chose.
Result<std::uint16_t> tcp_local_port(const TcpSocket& socket)
{
    sockaddr_storage ss{};
    int len = sizeof ss;
    if (getsockname(sock(socket), reinterpret_cast<sockaddr*>(&ss), &len) != 0)
        return last_error();
    if (ss.ss_family == AF_INET)
        return static_cast<std::uint16_t>(ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port));
    if (ss.ss_family == AF_INET6)
        return static_cast<std::uint16_t>(ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port));
    return Error::from_literal(ErrorKind::Unsupported, "socket has no IP address");
}

Result<void> tcp_set_nonblocking(TcpSocket& socket, bool nonblocking)
{
    u_long mode = nonblocking ? 1 : 0;
    if (ioctlsocket(sock(socket), FIONBIO, &mode) != 0)
        return last_error();
    return {};
}

Result<void> tcp_set_receive_timeout(TcpSocket& socket, std::chrono::milliseconds timeout)
{
    // Negative times become 0, which Winsock takes as no time limit, and 5,000,000,000 ms is cut
    // to 4,294,967,295.
    DWORD ms = static_cast<DWORD>(std::clamp<std::int64_t>(timeout.count(), 0, UINT_MAX));
    if (setsockopt(sock(socket), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms) != 0)
        return last_error();
    return {};
}

// Has three outcomes: a connection, an empty optional when a non-blocking listener has nobody
// waiting, or an error.
Result<std::optional<AcceptedConnection>> tcp_accept(TcpSocket& listener)
{
    for (;;) {
        sockaddr_storage peer{};
        int len = sizeof peer;
        SOCKET c = accept(sock(listener), reinterpret_cast<sockaddr*>(&peer), &len);
        if (c != INVALID_SOCKET) {
            AcceptedConnection out{TcpSocket(static_cast<NativeSocket>(c)), PeerFamily::Other};
            // An accepted socket takes the listener's non-blocking mode; the
            // connection is read with blocking calls like on Linux.
            u_long blocking = 0;
            ioctlsocket(c, FIONBIO, &blocking);
            if (peer.ss_family == AF_INET)
                out.peer_family = PeerFamily::Ipv4;
            else if (peer.ss_family == AF_INET6)
                out.peer_family = PeerFamily::Ipv6;
            return std::optional<AcceptedConnection>(std::move(out));
        }
        int code = WSAGetLastError();
        if (code == WSAEWOULDBLOCK)
            return std::optional<AcceptedConnection>();
        // A client that gave up before we took it is not the listener's failure.
        if (code == WSAEINTR || code == WSAECONNRESET)
            continue;
        return windows::os_error(static_cast<DWORD>(code));
    }
}

// Returns what one successful recv gives, which may be less than the buffer holds. For a buffer
// with room, 0 means that the peer has closed its sending side.
Result<std::size_t> tcp_receive(TcpSocket& socket, std::span<std::byte> buffer)
{
    for (;;) {
        int want = static_cast<int>(std::min<std::size_t>(buffer.size(), INT_MAX));
        int n = recv(sock(socket), reinterpret_cast<char*>(buffer.data()), want, 0);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (WSAGetLastError() != WSAEINTR)
            return last_error();
    }
}

// send may take only a part, so the span shrinks by what was taken until it is empty. An error can
// come after some bytes have gone out, and the caller is not told how many; on a non-blocking
// socket a full send buffer is such an error.
Result<void> tcp_send_all(TcpSocket& socket, std::span<const std::byte> data)
{
    while (!data.empty()) {
        int want = static_cast<int>(std::min<std::size_t>(data.size(), INT_MAX));
        int n = send(sock(socket), reinterpret_cast<const char*>(data.data()), want, 0);
        if (n == SOCKET_ERROR) {
            if (WSAGetLastError() == WSAEINTR)
                continue;
            return last_error();
        }
        data = data.subspan(static_cast<std::size_t>(n));
    }
    return {};
}

} // namespace zv
