/*
 * Lets the bind of a Unix socket path decide which copy is first. The one that binds gets an
 * InstanceListener owning the descriptor and the socket file; one that finds the path taken
 * connects and sends its arguments and folder as a JSON object. The message has no length field:
 * the sender shuts down its writing side, and the reader collects until the stream ends.
 */
#include "platforma/jedina_instance.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zv::platforma {

namespace {

// A later copy's message is small; anything larger is not ours.
constexpr std::size_t k_max_message = 256 * 1024;
// Limits a single poll, not the whole exchange; read_all starts it anew before each chunk.
constexpr int k_peer_timeout_ms = 2000;

class Socket {
public:
    Socket() : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int get() const { return m_fd; }
    // Leaves -1 behind, so the destructor does not close a descriptor that has a new owner.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

Result<sockaddr_un> address_of(const std::filesystem::path& path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string s = path.string();
    // The terminating zero must fit too: with Linux's 108-byte sun_path the longest accepted path
    // is 107 bytes.
    if (s.size() >= sizeof(addr.sun_path))
        return Error::from_literal(ErrorKind::InvalidInput, "socket path too long: " + s);
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    return addr;
}

bool write_all(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        // send may take only part of the data, so the loop goes on from done. MSG_NOSIGNAL turns a
        // vanished peer into an error return; without it SIGPIPE could end the process.
        ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> read_all(int fd)
{
    std::string out;
    char buf[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        int rc = ::poll(&p, 1, k_peer_timeout_ms);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0)
            return std::nullopt;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            return out;
        out.append(buf, static_cast<std::size_t>(n));
        // Exactly 262144 bytes still pass; one more drops the whole message.
        if (out.size() > k_max_message)
            return std::nullopt;
    }
}

std::string encode(const SecondInstanceMessage& m)
{
    return nlohmann::json{{"args", m.args}, {"cwd", m.cwd}}.dump();
}

std::optional<SecondInstanceMessage> decode(const std::string& text)
{
    // With exceptions off, broken text yields a discarded value, which is not an object and so
    // fails the next test.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("args") || !j["args"].is_array() || !j.contains("cwd") || !j["cwd"].is_string())
        return std::nullopt;
    SecondInstanceMessage m;
    for (const auto& a : j["args"]) {
        if (!a.is_string())
            return std::nullopt;
        m.args.push_back(a.get<std::string>());
    }
    m.cwd = j["cwd"].get<std::string>();
    return m;
}

enum class SendOutcome { Delivered, NobodyListens, Failed };

SendOutcome send_to_running(const sockaddr_un& addr, const SecondInstanceMessage& mine, Error& error)
{
    Socket s;
    if (s.get() < 0) {
        error = Error::from_errno(errno);
        return SendOutcome::Failed;
    }
    if (::connect(s.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        // Refused means the file exists but nobody listens; ENOENT means it went away after the
        // failed bind. Either way the caller may try to bind again.
        if (errno == ECONNREFUSED || errno == ENOENT)
            return SendOutcome::NobodyListens;
        error = Error::from_errno(errno);
        return SendOutcome::Failed;
    }
    if (!write_all(s.get(), encode(mine))) {
        error = Error::from_errno(errno);
        return SendOutcome::Failed;
    }
    ::shutdown(s.get(), SHUT_WR);
    // The running copy closes once it has taken the message.
    pollfd p{s.get(), POLLIN, 0};
    ::poll(&p, 1, k_peer_timeout_ms);
    return SendOutcome::Delivered;
}

} // namespace

InstanceListener::InstanceListener(int fd, std::filesystem::path path) : m_fd(fd), m_path(std::move(path)) {}

InstanceListener::~InstanceListener()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_path.c_str());
    }
}

std::optional<SecondInstanceMessage> InstanceListener::accept_one()
{
    // Returns at once when nobody waits, because claim_single_instance made the listening
    // descriptor non-blocking.
    int raw = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (raw < 0)
        return std::nullopt;
    Socket peer(raw);
    ucred cred{};
    socklen_t len = sizeof cred;
    // The kernel supplies the peer's user id, so it does not depend on anything in the message.
    if (::getsockopt(peer.get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid())
        return std::nullopt;
    auto text = read_all(peer.get());
    if (!text)
        return std::nullopt;
    return decode(*text);
}

Result<InstanceClaim> claim_single_instance(const std::filesystem::path& socket_path, const SecondInstanceMessage& mine)
{
    auto addr = address_of(socket_path);
    if (!addr)
        return addr.error();
    // Two rounds: a socket file left by a copy that crashed is removed once.
    for (int round = 0; round < 2; ++round) {
        Socket s;
        if (s.get() < 0)
            return Error::from_errno(errno);
        // bind creates the file or fails with EADDRINUSE if it exists, even when its owner is
        // gone; only connecting tells the two apart.
        if (::bind(s.get(), reinterpret_cast<const sockaddr*>(&addr.value()), sizeof addr.value()) == 0) {
            if (::listen(s.get(), 8) != 0)
                return Error::from_errno(errno);
            int flags = ::fcntl(s.get(), F_GETFL);
            ::fcntl(s.get(), F_SETFL, flags | O_NONBLOCK);
            InstanceClaim claim;
            // Without release, s would close the listener's descriptor on return.
            claim.listener = std::make_unique<InstanceListener>(s.release(), socket_path);
            return claim;
        }
        if (errno != EADDRINUSE)
            return Error::from_errno(errno);
        Error error;
        switch (send_to_running(addr.value(), mine, error)) {
        case SendOutcome::Delivered:
            // A claim without a listener tells the caller that a running copy has been sent the
            // message.
            return InstanceClaim{};
        case SendOutcome::Failed:
            return error;
        case SendOutcome::NobodyListens:
            ::unlink(socket_path.c_str());
            // Leaves only the switch, so the loop binds again with a fresh socket; after the
            // second round the claim fails with an Io error.
            break;
        }
    }
    return Error::from_literal(ErrorKind::Io, "could not claim " + socket_path.string());
}

} // namespace zv::platforma
