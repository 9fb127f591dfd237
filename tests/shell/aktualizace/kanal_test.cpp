/*
 * Checks how the update feed is read and how its versions are ordered. parse_update_feed turns the
 * JSON text into typed members plus the raw document, or into an error when a member is missing or
 * unusable. Versions go through parse_semver on both sides before compare_versions ranks them.
 */
#include "shell/aktualizace/kanal.hpp"

#include <gtest/gtest.h>

namespace zv::aktualizace {
namespace {

TEST(UpdateFeed, ReadsTheFeedAndKeepsUnknownMembersInRawOnly)
{
    // The leading v is dropped: v0.5.12 is kept as 0.5.12, with 12 as its patch number.
    auto feed = parse_update_feed(R"({"version":"v0.5.12","notes":"Fixes","pub_date":"2026-12-01T10:00:00Z",
        "platforms":{"linux-x86_64":{"url":"https://cdn.test/zv-app","signature":"U0lH"},
                     "windows-x86_64":{"url":"https://cdn.test/setup.exe","signature":"U0lH","extra":1}},
        "mandatory":true})");
    ASSERT_TRUE(feed.ok()) << feed.error().message;
    EXPECT_EQ(feed.value().version, "0.5.12");
    EXPECT_EQ(feed.value().parsed.patch, 12u);
    EXPECT_EQ(feed.value().notes, "Fixes");
    EXPECT_EQ(feed.value().pub_date, "2026-12-01T10:00:00Z");
    ASSERT_EQ(feed.value().platforms.size(), 2u);
    EXPECT_EQ(feed.value().platforms.at("linux-x86_64").url, "https://cdn.test/zv-app");
    EXPECT_TRUE(feed.value().raw.contains("mandatory"));

    // The least a feed can hold. Missing notes become an empty text, while a missing date stays
    // absent.
    auto minimal = parse_update_feed(R"({"version":"1.0.0","platforms":{"x":{"url":"https://a.test/x","signature":"s"}}})");
    ASSERT_TRUE(minimal.ok());
    EXPECT_EQ(minimal.value().notes, "");
    EXPECT_FALSE(minimal.value().pub_date.has_value());
}

TEST(UpdateFeed, RefusesFeedsTheInstallCannotUse)
{
    // From the third text on, each has a single fault, so a refusal can be put down to that fault
    // alone.
    const char* bad[] = {
        "",
        "[]",
        R"({"platforms":{"x":{"url":"https://a.test/x","signature":"s"}}})",
        R"({"version":"0.5","platforms":{"x":{"url":"https://a.test/x","signature":"s"}}})",
        R"({"version":"0.5.12"})",
        R"({"version":"0.5.12","platforms":{}})",
        R"({"version":"0.5.12","platforms":{"x":"https://a.test/x"}})",
        R"({"version":"0.5.12","platforms":{"x":{"url":"https://a.test/x"}}})",
        R"({"version":"0.5.12","platforms":{"x":{"url":"https://a.test/x","signature":""}}})",
        R"({"version":"0.5.12","platforms":{"x":{"url":"http://a.test/x","signature":"s"}}})",
        R"({"version":"0.5.12","platforms":{"x":{"url":"file:///tmp/x","signature":"s"}}})",
        R"({"version":"0.5.12","notes":3,"platforms":{"x":{"url":"https://a.test/x","signature":"s"}}})",
    };
    for (const char* text : bad)
        EXPECT_FALSE(parse_update_feed(text).ok()) << text;
}

TEST(UpdateFeed, VersionsCompareBySemanticVersionRules)
{
    // Numeric parts compare as numbers, so rc.2 comes before rc.10. A word ranks above a number
    // (alpha over 1), a shorter list of identifiers below a longer one (rc under rc.1), and build
    // data after the plus sign does not count.
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"0.5.9", "0.5.11", -1}, {"0.6.0", "0.5.11", 1}, {"0.5.11", "0.5.11", 0}, {"1.0.0", "0.99.99", 1},
        {"0.5.12-rc.1", "0.5.12", -1}, {"0.5.12-rc.2", "0.5.12-rc.10", -1}, {"0.5.12-alpha", "0.5.12-1", 1},
        {"0.5.12-rc", "0.5.12-rc.1", -1}, {"0.5.12+build.7", "0.5.12", 0},
    };
    for (const auto& c : cases) {
        auto a = parse_semver(c.a);
        auto b = parse_semver(c.b);
        ASSERT_TRUE(a && b);
        int r = compare_versions(*a, *b);
        // Only the sign of the result matters: 7 becomes 1 - 0 = 1, and -3 becomes 0 - 1 = -1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

} // namespace
} // namespace zv::aktualizace
