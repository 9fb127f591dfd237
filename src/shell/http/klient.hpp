#pragma once
// The HTTP client behind the pages' fetch: one request per id, started by
// fetch, its head awaited by send, its body streamed in chunks by read_body,
// each stoppable at any time. Redirects are followed here, one hop at a
// time, and every hop's address passes the same check as the first one
// before anything connects to it. Each id belongs to the window that made it.
//
// send and read_body block: callers run them off the main thread.

#include "shell/http/adresa.hpp"
#include "shell/http/pozadavek.hpp"
#include "spolecne/vysledek.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zv::http {

// Which addresses a request may reach: the parsed address or the refusal.
using AddressCheck = std::function<Result<Url>(std::string_view address)>;

struct ClientOptions {
    AddressCheck check;
    // A PEM file that replaces the system's certificates as the trust
    // anchors. Only test builds set it; empty uses the system's.
    std::string extra_ca_file;
    // Tests only: host:port every request connects to instead of its own host.
    std::string connect_to;
    std::chrono::milliseconds default_connect_timeout{30'000};
    // A transfer that moves no byte for this long fails.
    std::chrono::seconds stall_timeout{60};
    unsigned default_max_redirections = 10;
    std::size_t max_open = 64;
    // How much of a body waits for the page before the transfer pauses.
    std::size_t buffered_body_limit = 1 << 20;
    // A finished head whose body nobody reads for this long is dropped.
    std::chrono::seconds unread_limit{300};
};

class HttpClient {
public:
    explicit HttpClient(ClientOptions options);
    ~HttpClient(); // stops every request and waits for their threads
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Checks the request and its address and starts it; the id of the request.
    Result<std::uint64_t> fetch(std::string_view owner, Request request);
    // Waits for the head of the final answer (after the redirects).
    Result<ResponseHead> send(std::string_view owner, std::uint64_t id);
    // Waits for the next bytes of the body, at most `max_bytes`; the last
    // chunk has done set, after which the id is gone.
    Result<BodyChunk> read_body(std::string_view owner, std::uint64_t id, std::size_t max_bytes);
    // Stops the request wherever it is; waiting calls fail.
    Result<void> cancel(std::string_view owner, std::uint64_t id);
    // The page no longer wants the body: the same stop, answered for a read too.
    Result<void> cancel_body(std::string_view owner, std::uint64_t id);
    // A window went away: its requests stop.
    void close_owner(std::string_view owner);
    // Every request stops (the shell is ending).
    void close_all();

    std::size_t open_count() const;

    struct Impl;

private:
    std::shared_ptr<Impl> m;
};

// Text of the error for an id that is not (or no longer) open for this owner.
std::string unknown_request_text(std::uint64_t id);
std::string cancelled_text();

// The whole answer of one request, at most `limit` body bytes (the updater's
// feed and download). Status and head are the caller's to judge.
struct WholeAnswer {
    ResponseHead head;
    std::string body;
};
Result<WholeAnswer> fetch_whole(HttpClient& client, Request request, std::size_t limit,
                                const std::function<void(std::size_t received, std::optional<std::uint64_t> total)>& progress = {});

} // namespace zv::http
