/*
 * Decides which HTTP addresses may be reached. from_patterns turns the configured texts into
 * entries of host, port and path prefix, or fails at the first bad one; check parses an address
 * and asks allows, which needs a single entry to match in all three. A scope with no patterns
 * allows nothing.
 */
#include "shell/http/rozsah.hpp"

#include <algorithm>

namespace zv::http {

namespace {

// An escaped "/" or "\" could be decoded by the server after our prefix check.
bool hides_separator(std::string_view path)
{
    for (std::size_t i = 0; i + 2 < path.size(); ++i) {
        if (path[i] != '%')
            continue;
        char a = path[i + 1];
        // Setting bit 0x20 makes "F" and "C" lower case, so "%2F" and "%2f" both match; the first
        // digit has no case.
        char b = static_cast<char>(path[i + 2] | 0x20);
        if ((a == '2' && b == 'f') || (a == '5' && b == 'c'))
            return true;
    }
    return false;
}

} // namespace

std::string scope_refusal_text(std::string_view address)
{
    return "url not allowed on the configured scope: " + std::string(address);
}

Result<HttpScope> HttpScope::from_patterns(const std::vector<std::string>& patterns)
{
    HttpScope scope;
    for (const auto& text : patterns) {
        auto bad = [&](std::string_view why) {
            return Error::from_literal(ErrorKind::InvalidInput, "HTTP scope pattern " + text + ": " + std::string(why));
        };
        if (!text.ends_with("*") || std::count(text.begin(), text.end(), '*') != 1)
            return bad("only one \"*\", at the end, is known");
        auto url = parse_url(std::string_view(text).substr(0, text.size() - 1));
        if (!url)
            return bad(url.error().message);
        if (url.value().scheme != "https")
            return bad("only HTTPS is reachable");
        if (url.value().has_query || !url.value().path.ends_with("/"))
            return bad("the path must end with \"/*\"");
        scope.m_patterns.push_back({url.value().host, url.value().port, url.value().path});
    }
    return scope;
}

bool HttpScope::allows(const Url& url) const
{
    if (url.scheme != "https")
        return false;
    return std::any_of(m_patterns.begin(), m_patterns.end(), [&](const ScopePattern& p) {
        if (p.host != url.host || p.port != url.port || !url.path.starts_with(p.path_prefix))
            return false;
        // Prefix "/" opens every path of the host, so an escaped separator cannot lead out of it
        // and is let through.
        return p.path_prefix == "/" || !hides_separator(url.path);
    });
}

Result<Url> HttpScope::check(std::string_view address) const
{
    auto url = parse_url(address);
    // An unreadable address and a forbidden one get the same refusal text.
    if (!url || !allows(url.value()))
        return Error::from_literal(ErrorKind::InvalidInput, scope_refusal_text(address));
    return url;
}

} // namespace zv::http
