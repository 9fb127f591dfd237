/*
 * Checks which addresses the scope built from URL patterns admits. Single addresses are checked as
 * text, malformed patterns must be refused when the scope is built, and redirect targets are first
 * resolved against the address that answered and then tested as parsed addresses. The address and
 * redirect tables share one set of patterns.
 */
#include "shell/http/rozsah.hpp"

#include <gtest/gtest.h>

namespace zv::http {
namespace {

// The five patterns' shapes: four hosts with any path, one host under /api/app/ only.
HttpScope five_patterns()
{
    auto scope = HttpScope::from_patterns({
        "https://aion2.service.test/*",
        "https://poe2.service.test/api/app/*",
        "https://api.publisher.test/*",
        "https://search.publisher.test/*",
        "https://tw.publisher.test/*",
    });
    EXPECT_TRUE(scope.ok());
    return scope.value();
}

struct ScopeCase {
    const char* address;
    bool allowed;
};

class FetchScope : public ::testing::TestWithParam<ScopeCase> {};

TEST_P(FetchScope, AllowsOnlyThePatterns)
{
    auto checked = five_patterns().check(GetParam().address);
    EXPECT_EQ(checked.ok(), GetParam().allowed) << GetParam().address;
    if (!checked.ok()) {
        // A refusal repeats the address as it was given, even when it does not parse at all.
        EXPECT_EQ(checked.error().message, scope_refusal_text(GetParam().address));
    }
}

// Matching works on the normalised address: "/api/app/v1/../buildy" becomes "/api/app/buildy" and
// stays inside, while "/api/app/../admin" becomes "/api/admin" and falls out. The slash ending the
// prefix counts, so neither "/api/app" nor "/api/application" matches. An escaped slash or
// backslash after ".." is refused as well, since a server that decodes it later could climb out of
// the folder.
INSTANTIATE_TEST_SUITE_P(Table, FetchScope, ::testing::Values(
    ScopeCase{"https://aion2.service.test/app/konfigurace.json", true},
    ScopeCase{"https://aion2.service.test", true},
    ScopeCase{"https://AION2.service.test:443/x", true},
    ScopeCase{"https://api.publisher.test/en-us/api/gameinfo/servers?lang=en-US", true},
    ScopeCase{"https://search.publisher.test/x/search/v2/character?keyword=a", true},
    ScopeCase{"https://tw.publisher.test/aion2/api/x", true},
    ScopeCase{"https://poe2.service.test/api/app/v1/buildy", true},
    ScopeCase{"https://poe2.service.test/api/app/v1/../buildy", true},
    // The Path of Exile 2 host outside /api/app/.
    ScopeCase{"https://poe2.service.test/", false},
    ScopeCase{"https://poe2.service.test/api/app", false},
    ScopeCase{"https://poe2.service.test/api/application", false},
    ScopeCase{"https://poe2.service.test/api/app/../admin", false},
    ScopeCase{"https://poe2.service.test/api/app/%2e%2e/admin", false},
    ScopeCase{"https://poe2.service.test/api/app/..%2fadmin", false},
    ScopeCase{"https://poe2.service.test/api/app/..%5Cadmin", false},
    // Plain HTTP, other ports, look-alike hosts and user names.
    ScopeCase{"http://aion2.service.test/", false},
    ScopeCase{"https://aion2.service.test:8443/", false},
    ScopeCase{"https://aion2.service.test.evil.test/", false},
    ScopeCase{"https://evil.aion2.service.test/", false},
    ScopeCase{"https://aion2.service.test@evil.test/", false},
    ScopeCase{"https://service.test/", false},
    ScopeCase{"https://127.0.0.1/", false},
    ScopeCase{"file:///etc/passwd", false},
    ScopeCase{"not an address", false}));

TEST(FetchScope, PatternsThatCouldAdmitPlainHttpOrOddFormsAreABuildFault)
{
    // Each refused pattern has one fault: plain HTTP, no closing "*", a wildcard in the host, and
    // a "*" that does not follow a slash. The last would also admit "/apix". A numeric host with a
    // port of its own is a valid pattern.
    EXPECT_FALSE(HttpScope::from_patterns({"http://aion2.service.test/*"}).ok());
    EXPECT_FALSE(HttpScope::from_patterns({"https://aion2.service.test/"}).ok());
    EXPECT_FALSE(HttpScope::from_patterns({"https://*.service.test/*"}).ok());
    EXPECT_FALSE(HttpScope::from_patterns({"https://aion2.service.test/api*"}).ok());
    EXPECT_TRUE(HttpScope::from_patterns({"https://127.0.0.1:8443/*"}).ok());
}

struct RedirectCase {
    const char* from;
    const char* location;
    bool allowed;
};

class RedirectScope : public ::testing::TestWithParam<RedirectCase> {};

// Each hop is resolved against the address that answered and checked anew.
TEST_P(RedirectScope, EveryHopIsCheckedAgain)
{
    HttpScope scope = five_patterns();
    // On success check returns the parsed address, which serves as the base for resolving the
    // location. The starting address must therefore be inside the scope itself.
    auto from = scope.check(GetParam().from);
    ASSERT_TRUE(from.ok());
    auto next = resolve_reference(from.value(), GetParam().location);
    // A location that does not resolve counts as refused, and the short circuit keeps value() from
    // being read in that case.
    bool allowed = next.ok() && scope.allows(next.value());
    EXPECT_EQ(allowed, GetParam().allowed) << GetParam().location;
}

// A hop may change host if another pattern admits the target. "b" from "/api/app/v1/a" gives
// "/api/app/v1/b" and stays inside; "../../admin" from "/api/app/a" starts at "/api/app/", climbs
// to "/" and gives "/admin", which is outside.
INSTANTIATE_TEST_SUITE_P(Table, RedirectScope, ::testing::Values(
    RedirectCase{"https://aion2.service.test/a", "https://api.publisher.test/b", true},
    RedirectCase{"https://aion2.service.test/a", "/b", true},
    RedirectCase{"https://poe2.service.test/api/app/v1/a", "b", true},
    RedirectCase{"https://aion2.service.test/a", "https://evil.test/b", false},
    RedirectCase{"https://aion2.service.test/a", "http://aion2.service.test/a", false},
    RedirectCase{"https://aion2.service.test/a", "//evil.test/", false},
    RedirectCase{"https://poe2.service.test/api/app/v1/a", "/login", false},
    RedirectCase{"https://poe2.service.test/api/app/a", "../../admin", false},
    RedirectCase{"https://aion2.service.test/a", "https://poe2.service.test/", false},
    RedirectCase{"https://aion2.service.test/a", "file:///etc/passwd", false}));

} // namespace
} // namespace zv::http
