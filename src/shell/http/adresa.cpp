/*
 * Turns http and https addresses into a Url and back, and resolves links against a base address.
 * parse_url() is the one gate: it checks the text piece by piece and stores scheme and host in
 * lower case, a port even when none was written, and a path without dot segments.
 * resolve_reference() puts together a full text from the base and the reference and sends it
 * through parse_url(), so a resolved address meets the same checks.
 */
#include "shell/http/adresa.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

namespace zv::http {

namespace {

Error refused(std::string_view why, std::string_view text)
{
    return Error::from_literal(ErrorKind::InvalidInput, std::string(why) + ": " + std::string(text));
}

// Touches ASCII letters only, so the result does not depend on the locale.
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

bool is_alpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

std::uint16_t default_port(std::string_view scheme)
{
    return scheme == "https" ? 443 : 80;
}

// A segment that names the current or the parent folder, also when its dots
// are written as "%2e" (servers decode them before they walk the path).
bool is_dot_segment(std::string_view s, int dots)
{
    // Counts a dot and a "%2e" as one each, so ".%2E" is a parent segment. An empty segment counts
    // 0 and "..." counts 3, and both stay ordinary segments.
    int seen = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '.') {
            ++i;
        } else if (s.size() - i >= 3 && s[i] == '%' && s[i + 1] == '2' && lower(s[i + 2]) == 'e') {
            i += 3;
        } else {
            return false;
        }
        ++seen;
    }
    return seen == dots;
}

std::string remove_dot_segments(std::string_view path)
{
    std::vector<std::string_view> out;
    std::size_t start = 1; // path begins with "/"
    bool trailing_slash = false;
    // The <= lets a path that ends in "/" yield an empty last segment, which keeps its slash:
    // "/a/" gives "a" and "" and comes out unchanged. "/a/b/.." leaves just "a" and gets its slash
    // from trailing_slash, so it becomes "/a/".
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view seg = path.substr(start, end - start);
        bool last = end == path.size();
        if (is_dot_segment(seg, 1)) {
            trailing_slash = last;
        } else if (is_dot_segment(seg, 2)) {
            // A ".." at the root has nothing to remove and is dropped.
            if (!out.empty())
                out.pop_back();
            trailing_slash = last;
        } else {
            out.push_back(seg);
            trailing_slash = false;
        }
        start = end + 1;
    }
    std::string result;
    for (auto seg : out) {
        result += '/';
        result += seg;
    }
    if (trailing_slash || result.empty())
        result += '/';
    return result;
}

// Expects a lowered host: inside brackets, hex letters pass in lower case only.
bool valid_host(std::string_view host)
{
    if (host.empty())
        return false;
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']')
            return false;
        return std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
            return is_digit(c) || (c >= 'a' && c <= 'f') || c == ':' || c == '.';
        });
    }
    return std::all_of(host.begin(), host.end(),
                       [](char c) { return is_alpha(c) || is_digit(c) || c == '-' || c == '.' || c == '_'; });
}

} // namespace

Result<Url> parse_url(std::string_view text)
{
    // Done for the whole text first, so that no part of the Url can hold a space, a line break or
    // a non-ASCII byte.
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || c == '\\')
            return refused("the address has characters an address cannot hold", text);
    }
    auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !is_alpha(text[0]))
        return refused("not an absolute address", text);
    Url url;
    url.scheme = lowered(text.substr(0, colon));
    if (url.scheme != "https" && url.scheme != "http")
        return refused("only http and https addresses are known", text);
    std::string_view rest = text.substr(colon + 1);
    if (!rest.starts_with("//"))
        return refused("not an absolute address", text);
    rest.remove_prefix(2);

    auto authority_end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authority_end);
    rest = authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);
    if (authority.find('@') != std::string_view::npos)
        return refused("addresses with a user name are refused", text);

    std::string_view host = authority;
    std::string_view port;
    // A bracketed IPv6 address has colons of its own, so the port is looked for behind the
    // bracket: "[::1]:8080" gives host "[::1]" and port "8080".
    if (authority.starts_with("[")) {
        auto close = authority.find(']');
        if (close == std::string_view::npos)
            return refused("the address has no valid host", text);
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return refused("the address has no valid host", text);
            port = after.substr(1);
        }
    } else if (auto c = authority.rfind(':'); c != std::string_view::npos) {
        host = authority.substr(0, c);
        port = authority.substr(c + 1);
    }
    url.host = lowered(host);
    if (!valid_host(url.host))
        return refused("the address has no valid host", text);
    url.port = default_port(url.scheme);
    // A colon with nothing after it keeps the default port. Otherwise from_chars must use up the
    // whole text, which refuses "80x", and the range test keeps the cast to 16 bits from cutting
    // the value.
    if (!port.empty()) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (ec != std::errc{} || end != port.data() + port.size() || value == 0 || value > 65535)
            return refused("the address has no valid port", text);
        url.port = static_cast<std::uint16_t>(value);
    }

    // The fragment goes first because it may contain a question mark: "/a#b?c" has no query.
    auto fragment = rest.find('#');
    if (fragment != std::string_view::npos)
        rest = rest.substr(0, fragment);
    auto question = rest.find('?');
    std::string_view path = rest.substr(0, question);
    if (question != std::string_view::npos) {
        // Keeps "/a?" apart from "/a", since `query` is empty for both.
        url.has_query = true;
        url.query = std::string(rest.substr(question + 1));
    }
    url.path = path.empty() ? std::string("/") : remove_dot_segments(path);
    return url;
}

Result<Url> resolve_reference(const Url& base, std::string_view reference)
{
    auto origin = [&](const Url& u) {
        std::string s = u.scheme + "://" + u.host;
        if (u.port != default_port(u.scheme))
            s += ":" + std::to_string(u.port);
        return s;
    };
    // A colon ends a scheme only when it comes before the first delimiter, so "a/b:c" is a
    // relative path.
    auto colon = reference.find(':');
    auto first_delimiter = reference.find_first_of("/?#");
    if (colon != std::string_view::npos && colon > 0 && (first_delimiter == std::string_view::npos || colon < first_delimiter))
        return parse_url(reference);
    if (reference.starts_with("//"))
        return parse_url(base.scheme + ":" + std::string(reference));
    if (reference.starts_with("/"))
        return parse_url(origin(base) + std::string(reference));
    if (reference.empty() || reference.starts_with("#"))
        return parse_url(to_string(base));
    if (reference.starts_with("?"))
        return parse_url(origin(base) + base.path + std::string(reference));
    // Keeps the base path up to its last slash: "c" against "/a/b" gives "/a/c", and "../c" gives
    // "/a/../c", which parse_url() reduces to "/c".
    std::string folder = base.path.substr(0, base.path.rfind('/') + 1);
    return parse_url(origin(base) + folder + std::string(reference));
}

// Leaves out the port when it is the scheme's default, so an https address written with 443 comes
// back without it. Testing has_query, not the query text, preserves a bare "?".
std::string to_string(const Url& url)
{
    std::string s = url.scheme + "://" + url.host;
    if (url.port != default_port(url.scheme))
        s += ":" + std::to_string(url.port);
    s += url.path;
    if (url.has_query)
        s += "?" + url.query;
    return s;
}

} // namespace zv::http
