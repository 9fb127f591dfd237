/*
 * Takes connections one at a time until one carries a valid sign-in. A request is read once,
 * judged by the parser and answered; then leftover input is drained before the socket closes. A
 * rejected request keeps the loop going, while an accepted one emits the event and ends it. The
 * listener is held by value, so returning closes it.
 */
#include "ucet/login_server.hpp"

#include "spolecne/json_zapis.hpp"
#include "ucet/login_odpoved.hpp"
#include "ucet/login_pozadavek.hpp"

#include <array>
#include <thread>

namespace zv {

namespace {

// The socket is made blocking so that the receive timeout governs the wait. There is a single
// read, and input beyond the buffer stays unread. An error or timeout gives an empty string, which
// parse_login_request turns down, so a silent client is answered with 400.
std::string receive_request(TcpSocket& connection, const LoginServerTiming& timing)
{
    (void)tcp_set_nonblocking(connection, false);
    (void)tcp_set_receive_timeout(connection, timing.receive_timeout);
    std::array<std::byte, login_request_limit> buffer;
    auto got = tcp_receive(connection, buffer);
    if (!got)
        return {};
    return std::string(reinterpret_cast<const char*>(buffer.data()), got.value());
}

// Closing a socket with unread input makes the system reset the connection,
// and a reset can cost the browser the answer it was just sent. What the
// client has already sent is read away; nothing is waited for.
void discard_pending_input(TcpSocket& connection)
{
    if (!tcp_set_nonblocking(connection, true))
        return;
    std::array<std::byte, login_request_limit> buffer;
    // At most 16 reads of 4096 bytes, 64 KiB in all, so a client that keeps sending cannot hold
    // the loop here.
    for (int i = 0; i < 16; ++i) {
        auto got = tcp_receive(connection, buffer);
        if (!got || got.value() == 0)
            return;
    }
}

} // namespace

void login_callback_server(TcpSocket listener, EventEmitter& events, const LoginServerTiming& timing)
{
    const auto started = timing.now();
    for (;;) {
        // Checked once per turn; a connection already being served is finished first.
        if (timing.now() - started >= timing.lifetime)
            return;

        auto accepted = tcp_accept(listener);
        if (!accepted)
            return;
        // Nobody is waiting to connect. The non-blocking accept returns at once, so this pause
        // sets the polling pace and lets the lifetime be checked again.
        if (!accepted.value()) {
            std::this_thread::sleep_for(timing.accept_poll);
            continue;
        }
        AcceptedConnection connection = std::move(*accepted.value());
        if (connection.peer_family == PeerFamily::Other)
            return;

        std::string request = receive_request(connection.socket, timing);
        auto answer = parse_login_request(request);
        if (!answer) {
            write_login_answer(connection.socket, LoginVerdict::Rejected);
            discard_pending_input(connection.socket);
            continue;
        }
        // The browser gets its page before the event goes out, so it does not wait for whatever
        // handles the event.
        write_login_answer(connection.socket, LoginVerdict::Accepted);
        JsonWriter payload;
        payload.begin_object().member("code", answer->code).member("state", answer->state).end_object();
        events.emit("ucet-prihlaseni", payload.take());
        discard_pending_input(connection.socket);
        return;
    }
}

} // namespace zv
