#pragma once
// Web addresses as the HTTP client checks and sends them: parsed once,
// normalised (lower-case scheme and host, dot segments removed, no user name,
// no fragment) and written back, so that the address the scope allowed is
// byte for byte the one the connection uses.

#include "spolecne/vysledek.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace zv::http {

struct Url {
    std::string scheme; // lower case, "https" or "http"
    std::string host; // lower case; an IPv6 address in brackets
    std::uint16_t port = 0; // the explicit port or the scheme's default
    std::string path; // begins with "/", dot segments removed
    bool has_query = false;
    std::string query; // without the "?"
};

// Absolute http(s) addresses only. Refused: other schemes, user names or
// passwords, white space, control and non-ASCII bytes, backslashes and
// percent escapes in the host.
Result<Url> parse_url(std::string_view text);

// A reference (a Location header) read against the address it came from.
Result<Url> resolve_reference(const Url& base, std::string_view reference);

// The address to send: the default port left out, the fragment gone.
std::string to_string(const Url& url);

} // namespace zv::http
