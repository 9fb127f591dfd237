#pragma once
// The key of one direction of one TCP connection as seen by one capture source.

#include "boj/ramec/tcp_segment.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zv {

struct ConnectionKey {
    std::uint64_t source_index = 0;
    Endpoint source;
    Endpoint destination;

    // Field by field: the defaulted form compares the addresses with memcmp calls.
    bool operator==(const ConnectionKey& other) const
    {
        return source_index == other.source_index && source.port == other.source.port
            && destination.port == other.destination.port && same(source.address, other.source.address)
            && same(destination.address, other.destination.address);
    }

private:
    static bool same(const std::array<std::uint8_t, 4>& a, const std::array<std::uint8_t, 4>& b)
    {
        return ((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3])) == 0;
    }
};

inline ConnectionKey connection_key_of(const TcpSegment& segment, std::uint64_t source_index)
{
    return ConnectionKey{source_index, segment.source(), segment.destination()};
}

// "10.0.0.2:50000 → 10.0.0.1:7777", as the status shows the game connection.
std::string format_connection(const ConnectionKey& key);

struct ConnectionKeyHash {
    std::size_t operator()(const ConnectionKey& key) const noexcept;
};

} // namespace zv
