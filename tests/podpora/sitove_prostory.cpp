/*
 * Creates two network namespaces joined by a veth link, holds a TCP conversation between them on
 * two threads, and turns captured packets back into the byte stream they carried. A socket belongs
 * to the namespace its thread was in when it was created, so each side enters its namespace
 * through InNamespace before opening one. Captured packets go through read_tcp_segment one by one,
 * and join_payloads then orders their payloads for comparison with what was sent. Problems are
 * reported through return values and message strings.
 */
#include "podpora/sitove_prostory.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zv::test {
namespace {

// True only for exit status 0. In a pipeline the shell reports the last command's status, so the
// calls ending in `grep -q` succeed only on a match.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

sockaddr_in socket_address(Ipv4Address address, std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    // The address bytes are already in network order and are copied as they stand; only the port
    // needs htons.
    std::memcpy(&a.sin_addr.s_addr, address.data(), 4);
    return a;
}

bool send_all(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // One send may take just part of the data, hence the loop. MSG_NOSIGNAL makes a closed
        // peer a failed send here instead of a SIGPIPE that would end the test program.
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Checks only the amount and discards the content. A close, an error or a timeout before `count`
// bytes gives false; a count of zero succeeds without reading.
bool receive_exactly(int fd, std::size_t count)
{
    std::vector<std::uint8_t> buffer(4096);
    std::size_t got = 0;
    while (got < count) {
        ssize_t n = ::recv(fd, buffer.data(), std::min(buffer.size(), count - got), 0);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

void set_timeouts(int fd)
{
    // On Linux these limits also cover accept and connect, so a silent peer makes the conversation
    // fail after five seconds instead of hanging the test.
    timeval five{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &five, sizeof five);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &five, sizeof five);
}

void append_leb128(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    // The value 300 becomes AC 02: the low seven bits, 2C, with the continuation bit set, then the
    // remaining 2. The body runs at least once, so zero still yields one byte.
    do {
        std::uint8_t byte = value & 0x7F;
        value >>= 7;
        out.push_back(value != 0 ? (byte | 0x80) : byte);
    } while (value != 0);
}

void append_frame(std::vector<std::uint8_t>& out, std::uint16_t code, const std::vector<std::uint8_t>& payload)
{
    // The length counts four bytes that never go on the wire.
    append_leb128(out, static_cast<std::uint32_t>(payload.size() + 6));
    // The code goes out high byte first. An 8-byte payload therefore gives the length 14, followed
    // by ten bytes: two of code and eight of payload.
    out.push_back(static_cast<std::uint8_t>(code >> 8));
    out.push_back(static_cast<std::uint8_t>(code));
    out.insert(out.end(), payload.begin(), payload.end());
}

} // namespace

std::unique_ptr<NamespacePair> NamespacePair::make(std::string& why_not)
{
    if (::geteuid() != 0) {
        why_not = "live capture tests need root (network namespaces and CAP_NET_RAW)";
        return nullptr;
    }
    // The process id keeps apart test programs running at the same time, and the counter keeps
    // apart the pairs made within one program.
    static std::atomic<int> serial{0};
    std::string stem = "zvt" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    // The pair exists before the first namespace does, so every early return below runs the
    // destructor and removes whatever was created. Deleting a name that was never added merely
    // fails, and that result is ignored.
    std::unique_ptr<NamespacePair> pair(new NamespacePair(stem + "a", stem + "b"));
    const std::string a = pair->m_a, b = pair->m_b;
    if (!run("ip netns add " + a) || !run("ip netns add " + b)) {
        why_not = "`ip netns add` failed on this machine";
        return nullptr;
    }
    // Order matters, as a device must exist before it gets an address or is set up. zvdown0 has an
    // address but is never brought up. zvll0 has only a link-local address, and its peer zvll1 is
    // raised too because a veth end has a carrier only when both ends are up.
    const std::vector<std::string> setup = {
        "ip -n " + a + " link set lo up",
        "ip -n " + b + " link set lo up",
        "ip -n " + a + " link add zva type veth peer name zvb netns " + b,
        "ip -n " + a + " addr add 10.77.0.1/24 dev zva",
        "ip -n " + b + " addr add 10.77.0.2/24 dev zvb",
        "ip -n " + a + " link set zva up",
        "ip -n " + b + " link set zvb up",
        "ip -n " + a + " link add zvdown0 type veth peer name zvdown1",
        "ip -n " + a + " addr add 10.78.0.1/24 dev zvdown0",
        "ip -n " + a + " link add zvll0 type veth peer name zvll1",
        "ip -n " + a + " addr add 169.254.7.1/16 dev zvll0",
        "ip -n " + a + " link set zvll0 up",
        "ip -n " + a + " link set zvll1 up",
    };
    for (const auto& command : setup) {
        if (!run(command)) {
            why_not = "setting up the test namespaces failed at: " + command;
            return nullptr;
        }
    }
    pair->m_fd_a = ::open(("/run/netns/" + a).c_str(), O_RDONLY | O_CLOEXEC);
    pair->m_fd_b = ::open(("/run/netns/" + b).c_str(), O_RDONLY | O_CLOEXEC);
    if (pair->m_fd_a < 0 || pair->m_fd_b < 0) {
        why_not = "the test namespaces cannot be opened under /run/netns";
        return nullptr;
    }
    // Wait for the carriers, so that the links count as up.
    for (int i = 0; i < 100; ++i) {
        // Tries up to 100 times with 20 ms pauses, about two seconds of sleep; after that the pair
        // is returned even without a carrier.
        if (run("ip -n " + a + " link show zva | grep -q LOWER_UP") && run("ip -n " + a + " link show zvll0 | grep -q LOWER_UP"))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pair;
}

NamespacePair::~NamespacePair()
{
    // An open descriptor keeps a namespace alive after its name is gone, so both are closed before
    // the names are deleted.
    if (m_fd_a >= 0)
        ::close(m_fd_a);
    if (m_fd_b >= 0)
        ::close(m_fd_b);
    run("ip netns del " + m_a);
    run("ip netns del " + m_b);
}

InNamespace::InNamespace(int namespace_fd)
{
    // setns moves only the calling thread, so the namespace to return to is read from thread-self;
    // /proc/self would give the main thread's. For the same reason the object must be destroyed on
    // the thread that made it.
    m_original = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    m_ok = m_original >= 0 && ::setns(namespace_fd, CLONE_NEWNET) == 0;
}

InNamespace::~InNamespace()
{
    if (m_original >= 0) {
        if (m_ok)
            (void)::setns(m_original, CLONE_NEWNET);
        ::close(m_original);
    }
}

std::vector<std::uint8_t> generated_game_stream(std::uint32_t seed, std::size_t frames)
{
    // Seed 0 starts the generator at 1, since a xorshift that starts at zero stays there. The same
    // seed and frame count give the same stream on each run.
    std::uint32_t state = seed * 2654435761u + 1;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> sync(8);
    for (auto& b : sync)
        b = static_cast<std::uint8_t>(next());
    append_frame(out, 54, sync);
    for (std::size_t i = 0; i < frames; ++i) {
        // Every fifth payload may reach 2999 bytes, more than one ordinary Ethernet packet holds;
        // the others stay below 200.
        std::vector<std::uint8_t> payload(next() % (i % 5 == 4 ? 3000 : 200));
        for (auto& b : payload)
            b = static_cast<std::uint8_t>(next());
        // Codes range from 0x0100 to 0x30FF, so the opening frame is the only one with code 54.
        append_frame(out, static_cast<std::uint16_t>(0x0100 + next() % 0x3000), payload);
    }
    return out;
}

std::optional<std::string> run_tcp_conversation(int client_namespace_fd, int server_namespace_fd,
                                                Ipv4Address server_address, std::uint16_t port,
                                                const Conversation& conversation)
{
    std::atomic<int> listening{0}; // 1 ready, -1 failed
    // Each string is written by one thread and read only after that thread has been joined, so
    // they need no lock.
    std::string server_failure, client_failure;
    std::thread server([&] {
        InNamespace inside(server_namespace_fd);
        int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        auto local = socket_address(server_address, port);
        if (!inside.ok() || listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0
            || ::listen(listener, 1) != 0) {
            server_failure = std::string("server set-up: ") + std::strerror(errno);
            listening = -1;
            if (listener >= 0)
                ::close(listener);
            return;
        }
        listening = 1;
        set_timeouts(listener);
        int peer = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        if (peer < 0) {
            server_failure = "accept failed";
            return;
        }
        set_timeouts(peer);
        if (!receive_exactly(peer, conversation.client_sends.size()) || !send_all(peer, conversation.server_sends))
            server_failure = "server exchange failed";
        ::shutdown(peer, SHUT_WR);
        char rest;
        (void)::recv(peer, &rest, 1, 0); // until the client closes
        ::close(peer);
    });
    // Connecting before the server listens would be refused. On -1 the wait ends too, the client
    // is never started, and the server's message is returned.
    while (listening == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (listening == 1) {
        std::thread client([&] {
            InNamespace inside(client_namespace_fd);
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            auto remote = socket_address(server_address, port);
            set_timeouts(fd);
            if (!inside.ok() || fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
                client_failure = std::string("connect: ") + std::strerror(errno);
            } else if (!send_all(fd, conversation.client_sends)
                       || !receive_exactly(fd, conversation.server_sends.size())) {
                client_failure = "client exchange failed";
            }
            if (fd >= 0)
                ::close(fd);
        });
        client.join();
    }
    server.join();
    if (!server_failure.empty() || !client_failure.empty())
        return server_failure + " " + client_failure;
    return std::nullopt;
}

std::optional<TcpSegmentView> read_tcp_segment(std::uint32_t link_type, const std::vector<std::uint8_t>& data)
{
    std::size_t at = 0;
    // Link type 1 is Ethernet, whose 14-byte header must announce IPv4; 101 is raw IP, where the
    // packet starts at once.
    if (link_type == 1) {
        if (data.size() < 14 || data[12] != 0x08 || data[13] != 0x00)
            return std::nullopt;
        at = 14;
    } else if (link_type != 101) {
        return std::nullopt;
    }
    if (data.size() < at + 20 || (data[at] >> 4) != 4 || data[at + 9] != 6)
        return std::nullopt;
    // The header length is counted in 32-bit words, so a first byte of 0x45 means 5 * 4 = 20
    // bytes.
    std::size_t header = (data[at] & 0x0F) * 4u;
    // The end comes from the IP header and not from the captured size, because short Ethernet
    // frames are padded: a 40-byte packet in a 60-byte frame is followed by 6 bytes that are not
    // payload.
    std::size_t total = (std::size_t{data[at + 2]} << 8) | data[at + 3];
    if (total < header + 20 || data.size() < at + total)
        return std::nullopt;
    TcpSegmentView s;
    std::copy_n(data.begin() + at + 12, 4, s.source.begin());
    std::copy_n(data.begin() + at + 16, 4, s.destination.begin());
    std::size_t tcp = at + header;
    s.source_port = static_cast<std::uint16_t>((data[tcp] << 8) | data[tcp + 1]);
    s.destination_port = static_cast<std::uint16_t>((data[tcp + 2] << 8) | data[tcp + 3]);
    s.sequence = (std::uint32_t{data[tcp + 4]} << 24) | (std::uint32_t{data[tcp + 5]} << 16)
                 | (std::uint32_t{data[tcp + 6]} << 8) | data[tcp + 7];
    std::size_t offset = (data[tcp + 12] >> 4) * 4u;
    if (header + offset > total)
        return std::nullopt;
    s.payload.assign(data.begin() + tcp + offset, data.begin() + at + total);
    return s;
}

std::pair<std::vector<std::uint8_t>, std::size_t> join_payloads(const std::vector<TcpSegmentView>& segments)
{
    // Keyed from the first data segment on, so a stream across 2^32 still sorts.
    std::map<std::uint32_t, const TcpSegmentView*> by_sequence;
    std::optional<std::uint32_t> first;
    std::size_t repeats = 0;
    for (const auto& s : segments) {
        if (s.payload.empty())
            continue;
        if (!first)
            first = s.sequence;
        // The unsigned difference wraps: with a first number of 0xFFFFFF00, a segment at
        // 0x00000100 gets key 512 and sorts after it. The stream's lowest data segment must
        // therefore come first in the list. When a number repeats, the earlier segment is kept and
        // the later one only counted.
        if (!by_sequence.emplace(s.sequence - *first, &s).second)
            ++repeats;
    }
    std::vector<std::uint8_t> joined;
    for (const auto& [sequence, s] : by_sequence)
        joined.insert(joined.end(), s->payload.begin(), s->payload.end());
    return {joined, repeats};
}

std::vector<std::string> thread_names_of_this_process()
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored)) {
        // A thread may end between the listing and this read; its file then yields no line and it
        // is left out. The kernel cuts these names to 15 characters, so longer ones never appear
        // in full.
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name))
            names.push_back(name);
    }
    return names;
}

} // namespace zv::test
