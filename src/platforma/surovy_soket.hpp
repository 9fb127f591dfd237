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

// How one receive of a single datagram ended.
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

inline constexpr std::size_t raw_datagram_max_bytes = 65536;

// Where a socket puts the datagrams of one receive.
class RawDatagramSink {
public:
    // Room for one datagram of up to max_bytes; empty when the batch must end.
    virtual std::span<std::uint8_t> room(std::size_t max_bytes) = 0;
    // The first `length` bytes of the last room hold a datagram.
    virtual void keep(std::size_t length, std::uint64_t capture_time_us) = 0;

protected:
    ~RawDatagramSink() = default;
};

class RawSocket {
public:
    virtual ~RawSocket() = default;
    // Hands every datagram that is ready to `sink`, in order, waiting at most
    // the receive time-out (200 ms) for the first. False once the socket is
    // unusable; the reader should end.
    virtual bool receive_batch(RawDatagramSink& sink) = 0;
};

inline constexpr int raw_socket_receive_buffer_bytes = 0x800000;
inline constexpr int raw_socket_receive_timeout_ms = 200;

// Opens, binds and switches on the receive-all mode. A failure's message names
// the step ("socket", "bind", "SIO_RCVALL", ...) and its os_code the system's code.
Result<std::unique_ptr<RawSocket>> open_raw_socket(const Ipv4Address& address);

} // namespace zv
