/*
 * Tests the parser that takes the code and the state out of the browser's login callback. Two
 * tables give whole raw requests, one with those that must yield both values and one with those
 * that must yield nothing. The last test calls the query lookup directly, as its rule for choosing
 * among repeated keys decides several rows of the tables.
 */
#include "ucet/login_pozadavek.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv {
namespace {

struct Accepted {
    const char* why;
    std::string request;
    std::string code;
    std::string state;
};

TEST(LoginRequest, AcceptsTheCallbackInItsForms)
{
    // The longest value allowed; the rejecting test uses 201 characters to fix the limit from the
    // other side.
    const std::string v200(200, 'a');
    // Only the first line counts, and it may end in a line feed or simply at the end of the input.
    // It is split at Unicode white space, so U+3000 separates the method from the target as well
    // as a blank does. Bytes after the line may be invalid UTF-8, because they are not looked at.
    const std::vector<Accepted> cases = {
        {"browser request", "GET /zv-prihlaseni?code=abc&state=xyz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "abc", "xyz"},
        {"bare line feed", "GET /zv-prihlaseni?code=abc&state=xyz HTTP/1.1\nHost: x\n\n", "abc", "xyz"},
        {"no line feed at all", "GET /zv-prihlaseni?code=abc&state=xyz", "abc", "xyz"},
        {"pieces in any order", "GET /zv-prihlaseni?state=xyz&code=abc HTTP/1.1\r\n", "abc", "xyz"},
        {"piece without = skipped", "GET /zv-prihlaseni?code=abc&junk&state=xyz HTTP/1.1\r\n", "abc", "xyz"},
        {"other parameters ignored", "GET /zv-prihlaseni?iss=x&code=abc&state=xyz&x=1 HTTP/1.1\r\n", "abc", "xyz"},
        {"empty first value", "GET /zv-prihlaseni?code=&code=abc&state=xyz HTTP/1.1\r\n", "abc", "xyz"},
        {"unfit first value", "GET /zv-prihlaseni?code=a%20b&state=xyz&code=abc HTTP/1.1\r\n", "abc", "xyz"},
        {"all allowed characters", "GET /zv-prihlaseni?code=AZaz09-_&state=_-9 HTTP/1.1\r\n", "AZaz09-_", "_-9"},
        {"200 characters", "GET /zv-prihlaseni?code=" + v200 + "&state=" + v200 + " HTTP/1.1\r\n", v200, v200},
        {"tabs and runs of blanks", "GET \t  /zv-prihlaseni?code=abc&state=xyz\tHTTP/1.1\r\n", "abc", "xyz"},
        {"Unicode white space", "GET\u3000/zv-prihlaseni?code=abc&state=xyz\u00a0HTTP/1.1\r\n", "abc", "xyz"},
        {"leading blanks", "  GET /zv-prihlaseni?code=abc&state=xyz\r\n", "abc", "xyz"},
        {"invalid bytes after the line", "GET /zv-prihlaseni?code=abc&state=xyz\r\n\xff\xfe", "abc", "xyz"},
    };
    for (const auto& c : cases) {
        auto got = parse_login_request(c.request);
        // ASSERT, as the next lines dereference the result.
        ASSERT_TRUE(got.has_value()) << c.why;
        EXPECT_EQ(got->code, c.code) << c.why;
        EXPECT_EQ(got->state, c.state) << c.why;
    }
}

TEST(LoginRequest, RejectsEverythingElse)
{
    const std::string v201(201, 'a');
    // Method, path and keys are matched exactly, including case. Values may hold only letters,
    // digits, hyphen and underscore, and nothing is decoded. An escape such as %41, a second
    // equals sign or a fragment therefore makes its value unfit, and with no other piece for that
    // key the request fails.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"empty first line", "\r\nGET /zv-prihlaseni?code=abc&state=xyz HTTP/1.1\r\n"},
        {"only a method", "GET\r\n"},
        {"POST", "POST /zv-prihlaseni?code=abc&state=xyz HTTP/1.1\r\n"},
        {"method in lower case", "get /zv-prihlaseni?code=abc&state=xyz HTTP/1.1\r\n"},
        {"HEAD", "HEAD /zv-prihlaseni?code=abc&state=xyz HTTP/1.1\r\n"},
        {"trailing slash", "GET /zv-prihlaseni/?code=abc&state=xyz HTTP/1.1\r\n"},
        {"no query", "GET /zv-prihlaseni HTTP/1.1\r\n"},
        {"empty query", "GET /zv-prihlaseni? HTTP/1.1\r\n"},
        {"other path", "GET /prihlaseni?code=abc&state=xyz HTTP/1.1\r\n"},
        {"path in other case", "GET /ZV-prihlaseni?code=abc&state=xyz HTTP/1.1\r\n"},
        {"absolute target", "GET http://127.0.0.1:9/zv-prihlaseni?code=abc&state=xyz HTTP/1.1\r\n"},
        {"no code", "GET /zv-prihlaseni?state=xyz HTTP/1.1\r\n"},
        {"no state", "GET /zv-prihlaseni?code=abc HTTP/1.1\r\n"},
        {"empty code", "GET /zv-prihlaseni?code=&state=xyz HTTP/1.1\r\n"},
        {"key in other case", "GET /zv-prihlaseni?Code=abc&state=xyz HTTP/1.1\r\n"},
        {"key with a prefix", "GET /zv-prihlaseni?xcode=abc&state=xyz HTTP/1.1\r\n"},
        {"201 characters", "GET /zv-prihlaseni?code=" + v201 + "&state=xyz HTTP/1.1\r\n"},
        {"percent sign", "GET /zv-prihlaseni?code=a%41&state=xyz HTTP/1.1\r\n"},
        {"plus sign", "GET /zv-prihlaseni?code=a+b&state=xyz HTTP/1.1\r\n"},
        {"second equals sign", "GET /zv-prihlaseni?code=a=b&state=xyz HTTP/1.1\r\n"},
        {"second question mark", "GET /zv-prihlaseni?code=abc&state=xyz?x HTTP/1.1\r\n"},
        {"fragment", "GET /zv-prihlaseni?code=abc&state=xyz#top HTTP/1.1\r\n"},
        {"non-ASCII letter", "GET /zv-prihlaseni?code=ab\u010d&state=xyz HTTP/1.1\r\n"},
        {"invalid byte in a value", "GET /zv-prihlaseni?code=ab\xff&state=xyz HTTP/1.1\r\n"},
        {"target on the second line", "GET\n/zv-prihlaseni?code=abc&state=xyz\r\n"},
    };
    // The result carries no reason, so the row's name is the only hint at which rule broke.
    for (const auto& [why, request] : cases)
        EXPECT_FALSE(parse_login_request(request).has_value()) << why;
}

TEST(LoginRequest, QueryValueTakesTheFirstFitPieceAsItStands)
{
    // A later fit piece doesn't replace an earlier one, so z is ignored.
    EXPECT_EQ(login_query_value("a=1&code=x-_Y&code=z", "code"), std::optional<std::string_view>("x-_Y"));
    // Three pieces are passed over, one without an equals sign, one empty and one with a percent
    // sign, before "ok" fits.
    EXPECT_EQ(login_query_value("code&code=&code=%41&code=ok", "code"), std::optional<std::string_view>("ok"));
    EXPECT_EQ(login_query_value("", "code"), std::nullopt);
    // The trailing ampersand leaves an empty last piece, which is skipped like other pieces that
    // do not match.
    EXPECT_EQ(login_query_value("code=a&", "state"), std::nullopt);
}

} // namespace
} // namespace zv
