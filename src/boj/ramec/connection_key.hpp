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

    bool operator==(const ConnectionKey&) const = default;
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
