#pragma once
// Two network namespaces joined by a veth pair, made by a live test for
// itself, and a TCP conversation across them carrying game-framed bytes.
//
//   namespace a: lo up, zva 10.77.0.1/24 up, zvdown0 10.78.0.1/24 left down,
//                zvll0 169.254.7.1/16 up (its peer zvll1 too, so it has a carrier)
//   namespace b: lo up, zvb 10.77.0.2/24 up

#include "platforma/sitove_adaptery.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zv::test {

inline constexpr Ipv4Address address_a = {10, 77, 0, 1};
inline constexpr Ipv4Address address_b = {10, 77, 0, 2};

class NamespacePair {
public:
    // Null with the reason when this machine cannot make them (not root, no `ip netns`).
    static std::unique_ptr<NamespacePair> make(std::string& why_not);
    ~NamespacePair();
    NamespacePair(const NamespacePair&) = delete;
    NamespacePair& operator=(const NamespacePair&) = delete;

    int fd_a() const { return m_fd_a; }
    int fd_b() const { return m_fd_b; }

private:
    NamespacePair(std::string a, std::string b) : m_a(std::move(a)), m_b(std::move(b)) {}
    std::string m_a, m_b;
    int m_fd_a = -1, m_fd_b = -1;
};

// Moves the calling thread into a namespace until it goes.
class InNamespace {
public:
    explicit InNamespace(int namespace_fd);
    ~InNamespace();
    InNamespace(const InNamespace&) = delete;
    InNamespace& operator=(const InNamespace&) = delete;
    bool ok() const { return m_ok; }

private:
    int m_original = -1;
    bool m_ok = false;
};

// A stream of game frames: a time-sync frame first, then frames of varied
// codes and payload sizes; the same seed gives the same bytes.
std::vector<std::uint8_t> generated_game_stream(std::uint32_t seed, std::size_t frames);

struct Conversation {
    std::vector<std::uint8_t> client_sends;
    std::vector<std::uint8_t> server_sends;
};

// The server listens in its namespace, the client connects from its own;
// each sends its bytes and reads the other's in full. Empty when it worked.
std::optional<std::string> run_tcp_conversation(int client_namespace_fd, int server_namespace_fd,
                                                Ipv4Address server_address, std::uint16_t port,
                                                const Conversation& conversation);

struct TcpSegmentView {
    Ipv4Address source{}, destination{};
    std::uint16_t source_port = 0, destination_port = 0;
    std::uint32_t sequence = 0;
    std::vector<std::uint8_t> payload;
};

// A captured packet of link type 101 (IPv4) or 1 (Ethernet) holding IPv4/TCP.
std::optional<TcpSegmentView> read_tcp_segment(std::uint32_t link_type, const std::vector<std::uint8_t>& data);

// The payload bytes of one direction in sequence order; the second member
// counts segments whose sequence number had been seen already.
std::pair<std::vector<std::uint8_t>, std::size_t> join_payloads(const std::vector<TcpSegmentView>& segments);

// Names of this process's threads as the system shows them.
std::vector<std::string> thread_names_of_this_process();

} // namespace zv::test
