#pragma once
// The addresses the pages' `fetch` may reach: HTTPS patterns of the form
// "https://<host>[:<port>]<path prefix>*". Anything else is refused before a
// connection is made, the first address and every redirect alike.

#include "shell/http/adresa.hpp"
#include "spolecne/vysledek.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace zv::http {

struct ScopePattern {
    std::string host;
    std::uint16_t port = 443;
    std::string path_prefix; // "/" for any path
};

class HttpScope {
public:
    // Fails on a pattern that is not HTTPS or not of the form above: a scope
    // that could admit plain HTTP is a build fault, not a run-time choice.
    static Result<HttpScope> from_patterns(const std::vector<std::string>& patterns);

    bool allows(const Url& url) const;

    // The parsed address when the scope allows it; otherwise the refusal text.
    Result<Url> check(std::string_view address) const;

    const std::vector<ScopePattern>& patterns() const { return m_patterns; }

private:
    std::vector<ScopePattern> m_patterns;
};

// "url not allowed on the configured scope: <address>".
std::string scope_refusal_text(std::string_view address);

} // namespace zv::http
