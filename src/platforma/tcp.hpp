#pragma once
// TCP sockets: just what a small loopback server and its tests need. Each
// handle owns its socket and closes it when destroyed.

#include "spolecne/vysledek.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zv {

// Wide enough for a POSIX descriptor and a Winsock SOCKET alike.
using NativeSocket = std::intptr_t;

class TcpSocket {
public:
    TcpSocket() = default;
    explicit TcpSocket(NativeSocket s) : m_socket(s) {}
    TcpSocket(TcpSocket&& other) noexcept : m_socket(other.release()) {}
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    ~TcpSocket() { close(); }

    bool is_open() const { return m_socket != invalid; }
    NativeSocket native() const { return m_socket; }
    NativeSocket release();
    void close();

    static constexpr NativeSocket invalid = -1;

private:
    // The system's own close, the one part that differs per platform.
    static void close_native(NativeSocket s);

    NativeSocket m_socket = invalid;
};

enum class PeerFamily { Ipv4, Ipv6, Other };

struct AcceptedConnection {
    TcpSocket socket;
    PeerFamily peer_family = PeerFamily::Other;
};

// Resolves "host:port" (numeric IPv4, or [IPv6]) and, for each address it
// yields, creates a socket, binds and listens; the first that succeeds wins.
// Nothing to try gives "could not resolve to any addresses".
Result<TcpSocket> tcp_listen(std::string_view address, int backlog);
Result<std::uint16_t> tcp_local_port(const TcpSocket& socket);
Result<void> tcp_set_nonblocking(TcpSocket& socket, bool nonblocking);
Result<void> tcp_set_receive_timeout(TcpSocket& socket, std::chrono::milliseconds timeout);

// nullopt when the listener is non-blocking and no connection is waiting.
Result<std::optional<AcceptedConnection>> tcp_accept(TcpSocket& listener);

// One receive call; 0 means the peer closed its side.
Result<std::size_t> tcp_receive(TcpSocket& socket, std::span<std::byte> buffer);
// Sends every byte; a closed peer is an error, never a signal.
Result<void> tcp_send_all(TcpSocket& socket, std::span<const std::byte> data);

Result<TcpSocket> tcp_connect(std::string_view address);

} // namespace zv
