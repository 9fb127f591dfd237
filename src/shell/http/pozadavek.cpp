/*
 * Holds the rules for requests and redirects, as functions without state or network access.
 * validate_request is applied before a request starts, so the transfer code can build its header
 * lines from names and values already checked. During the transfer is_redirect_status picks the
 * answers that may lead on, and redirect_step derives the next hop's method, body and headers from
 * the current ones. Header names are compared without regard to case throughout.
 */
#include "shell/http/pozadavek.hpp"

#include <algorithm>
#include <array>

namespace zv::http {

namespace {

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The characters HTTP allows in a header name. An empty name fails, and so does one with a space
// or colon, such as "X-A: b".
bool is_token(std::string_view s)
{
    constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
    return !s.empty() && std::all_of(s.begin(), s.end(), [&](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || extra.find(c) != std::string_view::npos;
    });
}

// Matched exactly, so "get" is refused; the client compares methods in upper case as well.
constexpr std::array<std::string_view, 7> k_methods = {"GET", "HEAD", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"};

constexpr std::array<std::string_view, 9> k_owned_headers = {
    "host", "content-length", "transfer-encoding", "connection", "keep-alive", "upgrade", "te", "trailer", "expect"};

} // namespace

bool same_header_name(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lower(x) == lower(y);
           });
}

Result<void> validate_request(const Request& request)
{
    if (std::find(k_methods.begin(), k_methods.end(), request.method) == k_methods.end())
        return Error::from_literal(ErrorKind::InvalidInput, "unsupported HTTP method " + request.method);
    if (request.body && (request.method == "GET" || request.method == "HEAD"))
        return Error::from_literal(ErrorKind::InvalidInput, "a " + request.method + " request cannot have a body");
    for (const auto& [name, value] : request.headers) {
        if (!is_token(name))
            return Error::from_literal(ErrorKind::InvalidInput, "invalid header name " + name);
        // The length 3 is spelled out because a view made from the bare literal would end at the
        // zero byte and not search for it.
        if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            return Error::from_literal(ErrorKind::InvalidInput, "invalid value of header " + name);
        for (auto owned : k_owned_headers) {
            if (same_header_name(name, owned))
                return Error::from_literal(ErrorKind::InvalidInput, "the header " + name + " is set by the client");
        }
    }
    return {};
}

bool is_redirect_status(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// 307 and 308 keep method and body, as does a 301 after a PUT. A POST answered with 302 from
// another origin goes on as a GET without its body, Content-Type, Authorization and Cookie; a HEAD
// stays a HEAD even after 303.
RedirectStep redirect_step(int status, std::string_view method, const std::vector<Header>& headers, bool same_origin)
{
    RedirectStep step;
    step.method = std::string(method);
    if ((status == 303 && method != "HEAD") || ((status == 301 || status == 302) && method == "POST")) {
        step.method = "GET";
        step.keep_body = false;
    }
    for (const auto& h : headers) {
        if (!same_origin
            && (same_header_name(h.first, "authorization") || same_header_name(h.first, "cookie")
                || same_header_name(h.first, "proxy-authorization")))
            continue;
        // Without a body its type describes nothing.
        if (!step.keep_body && same_header_name(h.first, "content-type"))
            continue;
        step.headers.push_back(h);
    }
    return step;
}

std::string_view reason_phrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "";
    }
}

} // namespace zv::http
