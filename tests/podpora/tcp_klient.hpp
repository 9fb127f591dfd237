#pragma once
// A plain TCP client for talking to our own loopback servers in tests.

#include "platforma/tcp.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zv::test {

inline std::string loopback_address(std::uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

inline bool send_text(TcpSocket& s, const std::string& text)
{
    return tcp_send_all(s, std::as_bytes(std::span(text.data(), text.size()))).ok();
}

// Everything the peer sends until it closes; nullopt when it does not close
// within `limit` or the connection fails.
inline std::optional<std::string> read_to_end(TcpSocket& s, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    if (!tcp_set_receive_timeout(s, limit))
        return std::nullopt;
    std::string out;
    std::array<std::byte, 4096> buf;
    for (;;) {
        auto n = tcp_receive(s, buf);
        if (!n)
            return std::nullopt;
        if (n.value() == 0)
            return out;
        out.append(reinterpret_cast<const char*>(buf.data()), n.value());
    }
}

// Connects, sends `request` in one write and reads the whole answer.
inline std::optional<std::string> http_exchange(std::uint16_t port, const std::string& request)
{
    auto s = tcp_connect(loopback_address(port));
    if (!s || !send_text(s.value(), request))
        return std::nullopt;
    return read_to_end(s.value());
}

inline std::string status_line(const std::optional<std::string>& answer)
{
    if (!answer)
        return "<no answer>";
    return answer->substr(0, answer->find("\r\n"));
}

} // namespace zv::test
