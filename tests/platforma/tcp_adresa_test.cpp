/*
 * Checks that a socket address is split at its last colon into host and port texts, and that one
 * without a colon is refused.
 */
#include "platforma/tcp_adresa.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(SplitSocketAddress, PortFollowsTheLastColonAndBracketsLeaveAnIpv6Host)
{
    struct Case {
        const char* address;
        const char* host;
        const char* port;
    };
    // The parts are not validated, so "localhost:" gives an empty port. Brackets go only as a
    // pair: "[::1]:443" gives "::1", while "[::1:2" keeps its lone bracket in the host.
    const Case cases[] = {
        {"127.0.0.1:8080", "127.0.0.1", "8080"},
        {"[::1]:443", "::1", "443"},
        {"::1:443", "::1", "443"},
        {"[]:1", "", "1"},
        {"[::1:2", "[::1", "2"},
        {":80", "", "80"},
        {"localhost:", "localhost", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        auto parts = split_socket_address(c.address);
        ASSERT_TRUE(parts.ok());
        EXPECT_EQ(parts.value().host, c.host);
        EXPECT_EQ(parts.value().port, c.port);
    }
}

TEST(SplitSocketAddress, NoColonIsInvalidInput)
{
    for (const char* address : {"", "127.0.0.1", "localhost"}) {
        SCOPED_TRACE(address);
        auto parts = split_socket_address(address);
        ASSERT_FALSE(parts.ok());
        EXPECT_EQ(parts.error().kind, ErrorKind::InvalidInput);
        EXPECT_EQ(parts.error().message, "invalid socket address");
    }
}

} // namespace
} // namespace zv
