#pragma once
// Captures for the packet road: ordinary traffic of many connections with one
// game connection among them, and crafted traffic whose containers expand far
// beyond their size. Written straight to pcap files (Ethernet), so that a
// gigabyte never sits in memory.

#include "podpora/tcp_packet_builder.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace zv::test {

inline constexpr std::uint64_t road_start_us = 1'700'000'000'000'000;

struct RoadCaptureSpec {
    std::uint64_t total_bytes = 64u << 20; // the file's size, about
    std::size_t segment_payload = 1400;    // TCP payload per packet
    std::size_t connections = 30;          // one of them the game's
    bool containers = true;                // LZ4 containers in the game stream
    bool reorder = true;                   // now and then two game segments swap places
};

// Every connection opens with a SYN; connection 0 is the game's (client
// 10.0.0.2:50000 to 10.0.0.1:7777), the others carry bytes that never hold a
// game frame. Throws std::runtime_error when the file cannot be written.
void write_road_capture(const std::string& path, const RoadCaptureSpec& spec);

// A frame list of the crafted kind: containers that each expand to 262,144
// empty messages (06 00 01), packed up to `bytes` on the wire.
Bytes crafted_container_frames(std::size_t bytes);

struct CraftedPacket {
    Bytes data; // Ethernet
    std::uint64_t captured_us = 0;
};

enum class CraftedKind {
    OnePacket,     // one 60 KB packet of crafted frames on the game connection
    ForeignBurst,  // 17 out-of-order 60 KB segments, then the missing first, on a foreign connection
    GameBurst,     // the same on the game connection
};

// The game connection made (three time syncs), the crafted traffic, then
// `later_messages` ordinary messages (code 0x0438, payload = their index as
// 4 bytes LE) on the game connection, so that a test can see they arrive.
std::vector<CraftedPacket> crafted_capture(CraftedKind kind, std::size_t later_messages = 10);
void write_crafted_capture(const std::string& path, CraftedKind kind, std::size_t later_messages = 10);

// The game connection's ordinary traffic in the same packets (60 KB each), for
// comparing the cost per byte.
std::vector<CraftedPacket> ordinary_game_packets(std::size_t bytes, std::size_t segment_payload = 60000);

} // namespace zv::test
