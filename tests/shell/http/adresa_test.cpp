/*
 * Runs literal addresses through the parser and the reference resolver and compares the serialised
 * result with the expected text. The first table covers both normalising and refusal, while each
 * row of the second has to resolve. The resolver takes a parsed base and not text, so the second
 * test goes through the parser first and stops if that fails.
 */
#include "shell/http/adresa.hpp"

#include <gtest/gtest.h>

namespace zv::http {
namespace {

struct ParseCase {
    const char* input;
    const char* sent; // nullptr: refused
};

class UrlParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(UrlParsing, NormalisesOrRefuses)
{
    auto url = parse_url(GetParam().input);
    if (GetParam().sent == nullptr) {
        // The streamed part is evaluated only when the expectation fails, that is when the parse
        // succeeded, so value() is read only when there is one.
        EXPECT_FALSE(url.ok()) << to_string(url.value());
    } else {
        ASSERT_TRUE(url.ok()) << url.error().message;
        EXPECT_EQ(to_string(url.value()), GetParam().sent);
    }
}

// For "/a/./b/../c" the "." is dropped and ".." removes "b", leaving "/a/c"; port 8443 stays
// because the default for https is 443. "%2e%2E" counts as "..", and climbing above the root stops
// at the root.
INSTANTIATE_TEST_SUITE_P(Table, UrlParsing, ::testing::Values(
    ParseCase{"https://Example.COM", "https://example.com/"},
    ParseCase{"HTTPS://example.com:443/a?b=c#frag", "https://example.com/a?b=c"},
    ParseCase{"https://example.com:8443/a/./b/../c", "https://example.com:8443/a/c"},
    ParseCase{"https://example.com/api/app/%2e%2E/x", "https://example.com/api/x"},
    ParseCase{"https://example.com/a/..", "https://example.com/"},
    ParseCase{"https://example.com/../../etc", "https://example.com/etc"},
    ParseCase{"https://example.com?q", "https://example.com/?q"},
    ParseCase{"https://[::1]:9/x", "https://[::1]:9/x"},
    ParseCase{"http://example.com:80/", "http://example.com/"},
    ParseCase{"https://user@example.com/", nullptr},
    ParseCase{"https://example.com@evil.test/", nullptr},
    ParseCase{"https://user:pw@example.com/", nullptr},
    ParseCase{"https://exa mple.com/", nullptr},
    ParseCase{"https://example.com/a b", nullptr},
    ParseCase{"https://example.com\\@evil.test/", nullptr},
    ParseCase{"https://ex%61mple.com/", nullptr},
    ParseCase{"https://example.com:0/", nullptr},
    ParseCase{"https://example.com:65536/", nullptr},
    ParseCase{"https://example.com:44x/", nullptr},
    ParseCase{"https:///path", nullptr},
    ParseCase{"https:example.com", nullptr},
    ParseCase{"file:///etc/passwd", nullptr},
    ParseCase{"ftp://example.com/", nullptr},
    ParseCase{"/relative", nullptr},
    ParseCase{"https://ex\xC3\xA1mple.com/", nullptr}));

struct ResolveCase {
    const char* base;
    const char* reference;
    const char* expected;
};

class ReferenceResolution : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ReferenceResolution, FollowsTheStandardRules)
{
    auto base = parse_url(GetParam().base);
    ASSERT_TRUE(base.ok());
    auto url = resolve_reference(base.value(), GetParam().reference);
    ASSERT_TRUE(url.ok()) << url.error().message;
    EXPECT_EQ(to_string(url.value()), GetParam().expected);
}

// A relative path replaces what follows the last slash of the base: "../../secret" against
// "/api/app/x" starts from "/api/app/", climbs twice to "/" and gives "/secret". "?new" replaces
// only the query, and an empty reference keeps path and query.
INSTANTIATE_TEST_SUITE_P(Table, ReferenceResolution, ::testing::Values(
    ResolveCase{"https://a.test/api/app/x?y", "https://b.test/z", "https://b.test/z"},
    ResolveCase{"https://a.test/api/app/x", "//b.test/z", "https://b.test/z"},
    ResolveCase{"https://a.test:8443/api/app/x", "/root", "https://a.test:8443/root"},
    ResolveCase{"https://a.test/api/app/x", "y", "https://a.test/api/app/y"},
    ResolveCase{"https://a.test/api/app/x", "../../secret", "https://a.test/secret"},
    ResolveCase{"https://a.test/api/app/x?old", "?new", "https://a.test/api/app/x?new"},
    ResolveCase{"https://a.test/api/app/x?old", "", "https://a.test/api/app/x?old"}));

} // namespace
} // namespace zv::http
