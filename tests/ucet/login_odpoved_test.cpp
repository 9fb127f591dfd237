/*
 * Checks the complete HTTP answer shown in the browser after a login, byte for byte, for both
 * verdicts. The expected page is built here from its own copy of the markup, so a change to the
 * page has to be made in both places.
 */
#include "ucet/login_odpoved.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zv {
namespace {

std::string page(const std::string& text)
{
    return "<!doctype html><meta charset=utf-8><title>ZV App</title>"
           "<body style=\"font-family:sans-serif;background:#0b1020;color:#e8ecf5;padding:3em\"><h1>"
        + text + "</h1></body>";
}

TEST(LoginAnswer, HeadAndBodyExactlyForBothVerdicts)
{
    struct Case {
        LoginVerdict verdict;
        std::string status;
        std::string text;
    };
    const Case cases[] = {
        {LoginVerdict::Accepted, "200 OK",
            "Hotovo – vrať se do aplikace ZV. / Done – return to the ZV app. / Fertig – zurück zur ZV-App."},
        {LoginVerdict::Rejected, "400 Bad Request", "Neplatný požadavek. / Invalid request. / Ungültige Anfrage."},
    };
    for (const auto& c : cases) {
        std::string body = page(c.text);
        std::string expected = "HTTP/1.1 " + c.status + "\r\n"
            "Content-Type: text/html; charset=utf-8\r\n"
            "Content-Length: " + std::to_string(body.size()) + "\r\n"
            "Cache-Control: no-store\r\n"
            "Referrer-Policy: no-referrer\r\n"
            "Connection: close\r\n"
            "\r\n" + body;
        EXPECT_EQ(login_answer_http(c.verdict), expected) << c.status;
    }
    // The length counts bytes, and the texts are far from ASCII.
    std::string accepted = login_answer_http(LoginVerdict::Accepted);
    // The accepted page has 247 characters. Three dashes add two bytes each, and ť and ü one each,
    // which makes 255.
    EXPECT_NE(accepted.find("Content-Length: 255\r\n"), std::string::npos) << accepted;
}

} // namespace
} // namespace zv
