#pragma once
// One HTTP request of a page and the head of its answer, in the shapes the
// pages' fetch plugin sends and reads.

#include "spolecne/vysledek.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv::http {

using Header = std::pair<std::string, std::string>;

struct Request {
    std::string method = "GET";
    std::string url;
    std::vector<Header> headers;
    std::optional<std::string> body;
    std::optional<std::chrono::milliseconds> connect_timeout;
    std::optional<unsigned> max_redirections; // 0: a redirect is answered as it is
};

struct ResponseHead {
    int status = 0;
    std::string status_text;
    std::string url; // the address that answered, after redirects
    std::vector<Header> headers; // names in lower case, in the order received
};

struct BodyChunk {
    std::string bytes;
    bool done = false; // no bytes follow
};

// Refuses what would let a page rewrite the request line or the framing:
// unknown methods, header names that are not tokens, line breaks in values,
// and the headers the client itself owns (Host, Content-Length, ...).
Result<void> validate_request(const Request& request);

// The standard reason phrase of a status ("OK", "Not Found"); empty for unknown ones.
std::string_view reason_phrase(int status);

// The method and headers of the next hop of a redirect, as browsers follow
// them: 303 (and 301/302 after a POST) turn into a GET without a body; the
// credentials stay behind when the origin changes.
struct RedirectStep {
    std::string method;
    bool keep_body = true;
    std::vector<Header> headers;
};
RedirectStep redirect_step(int status, std::string_view method, const std::vector<Header>& headers,
                           bool same_origin);

bool is_redirect_status(int status);

// Case-insensitive ASCII comparison of header names.
bool same_header_name(std::string_view a, std::string_view b);

} // namespace zv::http
