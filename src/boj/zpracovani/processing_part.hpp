#pragma once
// The processing thread's own part of the meter state: the packet path with
// its connections, the byte counts of side connections in recordings, the
// counters of the status record and the meter clock's base.

#include "boj/ramec/packet_path.hpp"
#include "boj/ramec/tcp_segment.hpp"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace zv {

// A connection's two endpoints in canonical order: the lower address (read
// big-endian) first, with equal addresses the lower port.
struct CanonicalConnection {
    Endpoint low;
    Endpoint high;

    bool operator==(const CanonicalConnection&) const = default;
};

CanonicalConnection canonical_connection(const Endpoint& a, const Endpoint& b);

struct CanonicalConnectionHash {
    std::size_t operator()(const CanonicalConnection& c) const noexcept;
};

// Bytes of each side connection written to recordings so far.
using ConnectionByteCounters = std::unordered_map<CanonicalConnection, std::uint64_t, CanonicalConnectionHash>;

std::uint64_t* find_connection_counter(ConnectionByteCounters& counters, const CanonicalConnection& key);
std::uint64_t& insert_connection_counter(ConnectionByteCounters& counters, const CanonicalConnection& key);

struct ProcessingPart {
    PacketPath path;
    ConnectionByteCounters byte_counters;
    std::uint64_t packets_received = 0;   // `paketu`
    std::uint64_t messages_dispatched = 0; // `ramcu`
    // The highest capture ms of any IPv4/TCP packet seen.
    std::uint64_t clock_base_ms = 0;
};

} // namespace zv
