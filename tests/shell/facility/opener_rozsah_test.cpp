/*
 * Runs check_open_url over a table of addresses with the scope that build_app_context sets up, so
 * a change to that setting shows here. An accepted address gives back the text to open, a refused
 * one an error.
 */
#include "shell/facility/opener_rozsah.hpp"

#include "kontext/kontext.hpp"

#include <gtest/gtest.h>

namespace zv::facility {
namespace {

TEST(OpenerScope, OnlyMailTelephoneAndWebAddressesLeaveTheProgram)
{
    const auto scope = build_app_context(EmbeddedAssets{}).opener_scope;
    struct Case {
        std::string url;
        const char* opened; // nullptr: refused
    };
    // The length 21 counts the 20 visible characters and the zero byte after them. Built from the
    // bare literal, the string would end before that byte.
    const Case cases[] = {
        {"https://example.org/cesta?a=1#b", "https://example.org/cesta?a=1#b"},
        {"http://example.org", "http://example.org"},
        {"HTTPS://Example.org/", "https://Example.org/"},
        {"mailto:podpora@example.org", "mailto:podpora@example.org"},
        {"tel:+420123456789", "tel:+420123456789"},
        {"file:///etc/passwd", nullptr},
        {"FILE:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"data:text/html,<b>x</b>", nullptr},
        {"smb://server/share", nullptr},
        {"zv://localhost/", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"xterm", nullptr},
        {"https:relative", nullptr},
        {"https://", nullptr},
        {"https://example.org/a b", nullptr},
        {"https://example.org/\n--flag", nullptr},
        {std::string("https://example.org/\0x", 21), nullptr},
        {"", nullptr},
        {":x", nullptr},
    };
    for (const auto& c : cases) {
        auto r = check_open_url(scope, c.url);
        if (!c.opened) {
            EXPECT_FALSE(r.ok()) << c.url;
            continue;
        }
        ASSERT_TRUE(r.ok()) << c.url << ": " << r.error().display();
        EXPECT_EQ(r.value(), c.opened);
    }
    EXPECT_EQ(check_open_url(scope, "file:///etc/passwd").error().display(),
              "the opener refuses \"file:///etc/passwd\": only mailto:, tel:, http: and https: addresses may be opened");
}

} // namespace
} // namespace zv::facility
