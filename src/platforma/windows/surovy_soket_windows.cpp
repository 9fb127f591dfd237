/*
 * Opens a raw IPv4 socket that receives the traffic of one local interface, and passes each
 * datagram with its capture time to a sink. Opening binds first, then sets the buffer and timeout,
 * and switches on full reception last; the finished socket then belongs to the returned object.
 * Each batch call makes at most one receive.
 */
#include "platforma/surovy_soket.hpp"

#include <algorithm>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>
#include <windows.h>

#include <cstring>

namespace zv {

namespace {

// FILETIME counts steps of 100 ns from 1601, so the Unix epoch is taken off and the rest divided
// by 10: 10,000,000 steps past the epoch give 1,000,000 microseconds. A clock set before 1970
// gives 0, as the unsigned subtraction would wrap.
std::uint64_t precise_now_us()
{
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    ULARGE_INTEGER ticks{};
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    constexpr std::uint64_t unix_epoch_ticks = 116'444'736'000'000'000ULL;
    if (ticks.QuadPart < unix_epoch_ticks)
        return 0;
    return (ticks.QuadPart - unix_epoch_ticks) / 10u;
}

class WinsockRawSocket final : public RawSocket {
public:
    explicit WinsockRawSocket(SOCKET s) : m_socket(s) {}
    ~WinsockRawSocket() override { closesocket(m_socket); }
    WinsockRawSocket(const WinsockRawSocket&) = delete;
    WinsockRawSocket& operator=(const WinsockRawSocket&) = delete;

    // One datagram per receive, read straight into the sink's room.
    bool receive_batch(RawDatagramSink& sink) override
    {
        std::span<std::uint8_t> room = sink.room(raw_datagram_max_bytes);
        // A sink without room is no failure; the datagram is left unread in the socket.
        if (room.empty())
            return true;
        RawReceive received = receive(room);
        if (received.kind == RawReceive::Kind::Failed)
            return false;
        if (received.kind == RawReceive::Kind::Datagram)
            sink.keep(std::min(received.length, room.size()), received.capture_time_us);
        return true;
    }

private:
    RawReceive receive(std::span<std::uint8_t> buffer)
    {
        int n = recv(m_socket, reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()), 0);
        if (n == SOCKET_ERROR) {
            int code = WSAGetLastError();
            // A datagram longer than the buffer arrives cut; the part is no use.
            if (code == WSAETIMEDOUT || code == WSAEMSGSIZE || code == WSAEINTR)
                return {};
            // Any other code is final for the caller: receive_batch turns it into false.
            return RawReceive{RawReceive::Kind::Failed, 0, 0};
        }
        return RawReceive{RawReceive::Kind::Datagram, static_cast<std::size_t>(n), precise_now_us()};
    }

    SOCKET m_socket;
};

} // namespace

Result<std::unique_ptr<RawSocket>> open_raw_socket(const Ipv4Address& address)
{
    // Counted by Winsock; it stays up for the life of the process.
    WSADATA data{};
    // WSAStartup returns its error itself; WSAGetLastError cannot be relied on before it has
    // succeeded.
    if (int rc = WSAStartup(MAKEWORD(2, 2), &data); rc != 0)
        return Error::from_os(rc, "WSAStartup");

    // The receive timeout set below works only on a socket made with the overlapped flag.
    SOCKET s = WSASocketW(AF_INET, SOCK_RAW, IPPROTO_IP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET)
        return Error::from_os(WSAGetLastError(), "socket");
    auto fail = [s](const char* step) {
        // The code is read before closesocket, which may replace it.
        int code = WSAGetLastError();
        closesocket(s);
        return Error::from_os(code, step);
    };

    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = 0;
    // Both sides hold the four bytes in network order, so they are copied without swapping.
    std::memcpy(&local.sin_addr, address.data(), 4);
    if (bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return fail("bind");

    // Neither size matters for reading, so their answers are not looked at.
    int size = raw_socket_receive_buffer_bytes;
    (void)setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
    DWORD timeout = raw_socket_receive_timeout_ms;
    (void)setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);

    // SIO_RCVALL needs a socket already bound to a local address, hence its place after bind.
    DWORD mode = RCVALL_ON;
    DWORD returned = 0;
    if (WSAIoctl(s, SIO_RCVALL, &mode, sizeof mode, nullptr, 0, &returned, nullptr, nullptr) != 0)
        return fail("SIO_RCVALL");

    // From here the object closes the socket, so the fail helper must not be used after this
    // point.
    return std::unique_ptr<RawSocket>(new WinsockRawSocket(s));
}

} // namespace zv
