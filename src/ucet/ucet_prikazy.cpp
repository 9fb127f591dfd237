/*
 * Turns account requests into command answers: results become JSON text, errors become rejection
 * text. The token commands come in pairs, where the form without a store passes the platform's
 * store to the form that does the work. Waiting for a sign-in opens a loopback listener, reads
 * back its port and hands the socket to a new thread, so the caller has the port while that thread
 * waits for the browser.
 */
#include "ucet/ucet_prikazy.hpp"

#include "platforma/prostredi.hpp"
#include "platforma/tcp.hpp"
#include "spolecne/json_zapis.hpp"
#include "ucet/ucet_chyby.hpp"
#include "ucet/ucet_token.hpp"
#include "spolecne/utf8.hpp"

#include <memory>

namespace zv {

namespace {

CommandAnswer ok(std::string json) { return {true, std::move(json)}; }
CommandAnswer rejected(std::string text) { return {false, std::move(text)}; }

} // namespace

CommandAnswer ucet_cekej_na_prihlaseni(std::shared_ptr<EventEmitter> events)
{
    return ucet_cekej_na_prihlaseni(std::move(events), start_detached_thread, LoginServerTiming{});
}

CommandAnswer ucet_cekej_na_prihlaseni(std::shared_ptr<EventEmitter> events, const ThreadStarter& start_thread,
    LoginServerTiming timing)
{
    // Port 0 lets the system choose a free port, which is why the number is read back below.
    // Connections queue from here on, so a browser that comes before the thread runs is not turned
    // away.
    auto listener = tcp_listen("127.0.0.1:0", 128);
    if (!listener)
        return rejected(io_error_text(listener.error()));
    auto port = tcp_local_port(listener.value());
    if (!port)
        return rejected(io_error_text(port.error()));
    // The server loop polls; a blocking accept would keep it from noticing that its lifetime has
    // run out.
    if (auto r = tcp_set_nonblocking(listener.value(), true); !r)
        return rejected(io_error_text(r.error()));

    // The thread body must be copyable, the socket is not; a failed start
    // destroys the body and with it the listener.
    auto owned = std::make_shared<TcpSocket>(std::move(listener).value());
    // The body owns all it uses: the socket, a share in the emitter and its own timing. This
    // function may return while the thread is still running, so references to its locals would
    // dangle.
    auto started = start_thread([owned, events = std::move(events), timing = std::move(timing)] {
        login_callback_server(std::move(*owned), *events, timing);
    });
    if (!started)
        return rejected(io_error_text(started.error()));
    // A decimal number is valid JSON as it stands, so the port needs no quoting.
    return ok(std::to_string(port.value()));
}

CommandAnswer ucet_uloz_token(CredentialStore& store, std::string_view token)
{
    auto stored = store_account_token(store, token);
    if (!stored)
        return rejected(credential_error_text(stored.take_error()));
    return ok("null");
}

CommandAnswer ucet_nacti_token(CredentialStore& store)
{
    auto token = read_account_token(store);
    if (!token)
        return rejected(credential_error_text(token.take_error()));
    // Having no token stored is a result, not an error: it is answered as null, while a token
    // comes as a quoted string.
    if (!token.value())
        return ok("null");
    return ok(quote_json_string(*token.value()));
}

CommandAnswer ucet_smaz_token(CredentialStore& store)
{
    auto deleted = delete_account_token(store);
    if (!deleted)
        return rejected(credential_error_text(deleted.take_error()));
    return ok("null");
}

CommandAnswer ucet_uloz_token(std::string_view token)
{
    // The handle lasts until the end of this expression, so the store reference holds for the
    // whole call.
    return ucet_uloz_token(*platform_credential_store(), token);
}

CommandAnswer ucet_nacti_token()
{
    return ucet_nacti_token(*platform_credential_store());
}

CommandAnswer ucet_smaz_token()
{
    return ucet_smaz_token(*platform_credential_store());
}

std::string device_name_from(const std::optional<std::string>& computer_name)
{
    // An unset, blank or invalid name falls back to "PC". Trimming serves the test only: " A1 " is
    // returned with its spaces.
    if (computer_name && is_valid_utf8(*computer_name) && !trim_unicode_whitespace(*computer_name).empty())
        return *computer_name;
    return "PC";
}

CommandAnswer ucet_nazev_pc()
{
    return ok(quote_json_string(device_name_from(environment_variable("COMPUTERNAME"))));
}

} // namespace zv
