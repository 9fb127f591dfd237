#pragma once
// A socket that receives copies of the IPv4 datagrams of one local address's
// adapter in both directions, from the first byte of the IPv4 header.

#include "platforma/sitove_adaptery.hpp"
#include "spolecne/vysledek.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace zv {

struct RawReceive {
    enum class Kind {
        Datagram, // length bytes were written to the buffer
        Nothing,  // the receive time-out passed, or a copy not worth handing up
        Failed,   // the socket is unusable; the reader should end
    };
    Kind kind = Kind::Nothing;
    std::size_t length = 0;
    std::uint64_t capture_time_us = 0; // real-time clock when the receive returned
};

class RawSocket {
public:
    virtual ~RawSocket() = default;
    // Waits at most the socket's receive time-out (200 ms).
    virtual RawReceive receive(std::span<std::uint8_t> buffer) = 0;
};

inline constexpr int raw_socket_receive_buffer_bytes = 0x800000;
inline constexpr int raw_socket_receive_timeout_ms = 200;

// Opens, binds and switches on the receive-all mode. A failure's message names
// the step ("socket", "bind", "SIO_RCVALL", ...) and its os_code the system's code.
Result<std::unique_ptr<RawSocket>> open_raw_socket(const Ipv4Address& address);

} // namespace zv
