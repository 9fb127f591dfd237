/*
 * Holds the wording of two errors and a helper that runs one request from start to end on the
 * calling thread: fetch, then send, then read_body until a chunk is marked done.
 */
#include "shell/http/klient.hpp"

#include <charconv>

namespace zv::http {

std::string unknown_request_text(std::uint64_t id)
{
    return "no HTTP request " + std::to_string(id) + " is open";
}

std::string cancelled_text()
{
    return "the request was cancelled";
}

Result<WholeAnswer> fetch_whole(HttpClient& client, Request request, std::size_t limit,
                                const std::function<void(std::size_t, std::optional<std::uint64_t>)>& progress)
{
    // An owner no window can have, so no page can reach these ids.
    constexpr std::string_view owner = "\n shell";
    auto id = client.fetch(owner, std::move(request));
    if (!id)
        return id.error();
    auto head = client.send(owner, id.value());
    if (!head) {
        (void)client.cancel(owner, id.value());
        return head.error();
    }
    // Stays empty without a readable content-length and is only passed on to progress; the loop
    // below ends on done, not on a byte count.
    std::optional<std::uint64_t> total;
    for (const auto& [name, value] : head.value().headers) {
        std::uint64_t n = 0;
        if (name == "content-length"
            && std::from_chars(value.data(), value.data() + value.size(), n).ec == std::errc{})
            total = n;
    }
    WholeAnswer answer{std::move(head).value(), {}};
    for (;;) {
        auto chunk = client.read_body(owner, id.value(), 256 * 1024);
        if (!chunk)
            return chunk.error();
        // Tested before appending, so answer.body never grows past limit, while exactly limit
        // bytes still pass. With limit 100 and 90 bytes held, a chunk of 11 is refused.
        if (answer.body.size() + chunk.value().bytes.size() > limit) {
            (void)client.cancel(owner, id.value());
            return Error::from_literal(ErrorKind::InvalidInput,
                                       "the answer is larger than " + std::to_string(limit) + " bytes");
        }
        answer.body += chunk.value().bytes;
        if (progress && !chunk.value().bytes.empty())
            progress(answer.body.size(), total);
        if (chunk.value().done)
            return answer;
    }
}

} // namespace zv::http
