/*
 * Checks the request validator and the rule that shapes the next request after a redirect, both
 * without a network. The validator is given an otherwise acceptable request with one header,
 * method or body changed. The redirect rule is run over a table of status, method and origin, and
 * its method, body flag and remaining headers are compared.
 */
#include "shell/http/pozadavek.hpp"

#include <gtest/gtest.h>

namespace zv::http {
namespace {

Request with_header(std::string name, std::string value)
{
    Request r;
    r.url = "https://a.test/";
    r.headers.emplace_back(std::move(name), std::move(value));
    return r;
}

TEST(RequestCheck, RefusesWhatWouldRewriteTheRequestLineOrFraming)
{
    EXPECT_TRUE(validate_request(with_header("Accept", "application/json")).ok());
    EXPECT_TRUE(validate_request(with_header("X-ZV-Build", "abc")).ok());
    EXPECT_TRUE(validate_request(with_header("Origin", "")).ok());
    // A line break inside the value would end this header and start a second one, here a Host
    // line.
    EXPECT_FALSE(validate_request(with_header("Accept", "a\r\nHost: evil.test")).ok());
    EXPECT_FALSE(validate_request(with_header("Bad Name", "x")).ok());
    EXPECT_FALSE(validate_request(with_header("", "x")).ok());
    // These describe the connection and the framing of the body, so a caller may not set them,
    // whatever the letter case.
    for (const char* owned : {"Host", "content-length", "Transfer-Encoding", "Connection", "Expect"})
        EXPECT_FALSE(validate_request(with_header(owned, "x")).ok()) << owned;

    Request r;
    r.url = "https://a.test/";
    r.method = "CONNECT";
    EXPECT_FALSE(validate_request(r).ok());
    r.method = "GET";
    // The same body is refused with GET and accepted with PUT below, so the method decides.
    r.body = "x";
    EXPECT_FALSE(validate_request(r).ok());
    r.method = "PUT";
    EXPECT_TRUE(validate_request(r).ok());
}

TEST(RedirectStep, MethodsAndCredentialsFollowWhatBrowsersDo)
{
    std::vector<Header> headers = {{"Authorization", "Bearer t"}, {"Content-Type", "application/json"}, {"Accept", "*/*"}};
    struct Case {
        int status;
        const char* method;
        bool same_origin;
        const char* next_method;
        bool keep_body;
        bool keeps_authorization;
    } cases[] = {
        {303, "PUT", true, "GET", false, true},
        {302, "POST", true, "GET", false, true},
        {301, "POST", false, "GET", false, false},
        {307, "POST", true, "POST", true, true},
        {308, "PUT", false, "PUT", true, false},
        {302, "GET", false, "GET", true, false},
        {303, "HEAD", true, "HEAD", true, true},
    };
    // A 301 or 302 after POST, and a 303 after PUT, become GET and lose the body, while 307 and
    // 308 keep both; GET and HEAD pass unchanged. Content-Type goes with the body, and
    // Authorization survives only on the same origin. So a 301 after POST to another origin loses
    // all three.
    for (const auto& c : cases) {
        auto step = redirect_step(c.status, c.method, headers, c.same_origin);
        EXPECT_EQ(step.method, c.next_method) << c.status << " " << c.method;
        EXPECT_EQ(step.keep_body, c.keep_body) << c.status << " " << c.method;
        bool has_auth = false, has_type = false;
        for (const auto& h : step.headers) {
            has_auth |= h.first == "Authorization";
            has_type |= h.first == "Content-Type";
        }
        EXPECT_EQ(has_auth, c.keeps_authorization) << c.status << " " << c.method;
        EXPECT_EQ(has_type, c.keep_body) << c.status << " " << c.method;
    }
}

} // namespace
} // namespace zv::http
