/*
 * Compares values of the context made by build_app_context with literals written out here, so a
 * change to a checked value has to be made on both sides. Tests that need the full context read
 * the one const object from ctx() and so do not depend on their order. The tests of patterns,
 * header building and parsing call those functions directly with small inputs of their own, which
 * keeps their edge cases apart from the application's settings.
 */
#include "kontext/kontext.hpp"
#include "kontext/nastaveni_sestaveni.hpp"
#include "kontext/opravneni.hpp"
#include "kontext/vzor.hpp"
#include "kontext/zasady.hpp"

#include <gtest/gtest.h>

#include <set>

namespace zv {
namespace {

// The context is built on the first call and kept in a static local, so later calls return the
// same object and references into it hold until the program ends. A default-made EmbeddedAssets is
// enough for what is tested, the window icon included.
const AppContext& ctx()
{
    static const AppContext c = build_app_context(EmbeddedAssets{});
    return c;
}

TEST(AppContext, IdentityAndTheMainWindow)
{
    const auto& c = ctx();
    EXPECT_EQ(c.identity.product_name, "ZV App");
    EXPECT_EQ(c.identity.version.major, 0u);
    EXPECT_EQ(c.identity.version.minor, 5u);
    EXPECT_EQ(c.identity.version.patch, 11u);
    EXPECT_EQ(c.identity.identifier, "cz.brindlemoor.app");
    EXPECT_EQ(c.identity.dev_origin.port, 1420);
    // ASSERT ends the test here if the count is wrong, before windows[0] could read past the end.
    // The optionals and endpoints[0] below are guarded the same way.
    ASSERT_EQ(c.windows.size(), 1u);
    const auto& main = c.windows[0];
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.url, "index.html");
    EXPECT_EQ(main.title, "ZV App");
    EXPECT_EQ(main.width, 1000);
    EXPECT_EQ(main.height, 680);
    ASSERT_TRUE(main.min_size);
    EXPECT_EQ(*main.min_size, (std::pair{960, 600}));
    EXPECT_FALSE(main.decorations);
    ASSERT_TRUE(main.background);
    EXPECT_EQ(main.background->r, 0x07);
    EXPECT_EQ(main.background->g, 0x09);
    EXPECT_EQ(main.background->b, 0x0D);
    EXPECT_EQ(main.background->a, 0xFF);
    ASSERT_TRUE(c.default_window_icon);
    EXPECT_EQ(c.default_window_icon->width, 32);
    EXPECT_EQ(c.default_window_icon->height, 32);
    // Four bytes a pixel without row padding: 32 x 32 x 4 = 4096.
    EXPECT_EQ(c.default_window_icon->rgba.size(), 32u * 32u * 4u);
    EXPECT_EQ(c.updater.windows_install_mode, "passive");
    ASSERT_EQ(c.updater.endpoints.size(), 1u);
    EXPECT_TRUE(c.updater.endpoints[0].ends_with("/app/latest.json"));
}

TEST(AppContext, PermissionListHolds160DistinctFacilityCommands)
{
    const auto& p = ctx().capability.permissions;
    EXPECT_EQ(p.size(), 160u);
    // A set drops repeats, so equal sizes mean that no command is listed twice.
    EXPECT_EQ(std::set<std::string>(p.begin(), p.end()).size(), p.size());
    for (const auto& cmd : p)
        EXPECT_TRUE(cmd.starts_with("plugin:") && cmd.find('|') != std::string::npos) << cmd;
}

// The label is judged before the command: "cizi" gets WindowNotAllowed even for boj_stav, which
// "main" may call. A command without the "plugin:" prefix needs no entry in the list, since the
// list holds prefixed names alone and boj_stav still passes.
TEST(CallPermission, ByWindowLabelAndList)
{
    struct Case {
        const char* label;
        const char* command;
        CallPermission want;
    };
    // "mainx" and "xoverlay-boj" show that a label must match from its first to its last
    // character, and "plugin:window|" that a plugin name without a command grants nothing.
    const Case cases[] = {
        {"main", "boj_stav", CallPermission::Allowed},
        {"overlay-boj", "boj_stav", CallPermission::Allowed},
        {"overlay-boj", "plugin:window|start_dragging", CallPermission::Allowed},
        {"main", "plugin:store|set", CallPermission::Allowed},
        {"main", "plugin:fs|read_file", CallPermission::CommandNotAllowed},
        {"main", "plugin:window|", CallPermission::CommandNotAllowed},
        {"main", "plugin:shell|execute", CallPermission::CommandNotAllowed},
        {"cizi", "boj_stav", CallPermission::WindowNotAllowed},
        {"cizi", "plugin:app|version", CallPermission::WindowNotAllowed},
        {"mainx", "boj_stav", CallPermission::WindowNotAllowed},
        {"xoverlay-boj", "boj_stav", CallPermission::WindowNotAllowed},
        {"", "boj_stav", CallPermission::WindowNotAllowed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check_call_permission(ctx().capability, c.label, c.command), c.want) << c.label << " " << c.command;
}

TEST(Pattern, StarMatchesAnyRun)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool want;
    };
    // A star may stand for nothing, so "overlay-*" takes "overlay-", but the text around it is
    // required, so "overlay" fails for its missing dash. The whole text must be used up: "aXXbYY"
    // has no closing c, and an empty pattern does not match "x".
    const Case cases[] = {
        {"overlay-*", "overlay-boj", true}, {"overlay-*", "overlay-", true}, {"overlay-*", "overlay", false},
        {"https://*", "https://x.cz/a", true}, {"https://*", "file:///etc/passwd", false},
        {"a*b*c", "aXXbYYc", true}, {"a*b*c", "aXXbYY", false}, {"*", "", true}, {"", "x", false},
        {"https://h.invalid/api/app/*", "https://h.invalid/api/app/x", true},
        {"https://h.invalid/api/app/*", "https://h.invalid/api/other", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matches_pattern(c.pattern, c.text), c.want) << c.pattern << " ~ " << c.text;
}

TEST(Scopes, HttpAndOpener)
{
    const auto& c = ctx();
    // Index 8 is frame-src in the fixed directive order, confirmed on the next line. Taking the
    // host from the policy ties the two settings together: the fetch scope is tested against the
    // same host that may be framed.
    const std::string poe2 = c.production_policy.directives[8].sources.at(0);
    EXPECT_EQ(c.production_policy.directives[8].name, "frame-src");
    // The Path of Exile 2 host is a frame source, but fetch reaches only its /api/app/.
    EXPECT_TRUE(scope_allows(c.http_scope, poe2 + "/api/app/builds"));
    EXPECT_FALSE(scope_allows(c.http_scope, poe2 + "/builds"));
    // The account's and the analysis' calls go to the main host's API, and nowhere else on it.
    const std::string main_web = ZV_HOST_MAIN_WEB;
    EXPECT_TRUE(scope_allows(c.http_scope, main_web + "/api/app/ucet/data/checklist"));
    // The query string counts as part of the matched text, so the scope has to cover it too.
    EXPECT_TRUE(scope_allows(c.http_scope, main_web + "/api/app/postava/rozbor?jmeno=a"));
    EXPECT_FALSE(scope_allows(c.http_scope, main_web + "/cs/aplikace/prihlasit"));
    EXPECT_FALSE(scope_allows(c.http_scope, "https://elsewhere.example/"));
    // The opener goes by scheme here: mail, phone and both web schemes pass with differing
    // targets, while a local file is refused.
    for (const char* url : {"mailto:a@b.cz", "tel:+420", "http://x.cz", "https://x.cz"})
        EXPECT_TRUE(scope_allows(c.opener_scope, url)) << url;
    EXPECT_FALSE(scope_allows(c.opener_scope, "file:///etc/passwd"));
}

TEST(Policy, TwelveDirectivesInOrderAndTheDevelopmentFormDiffersInConnectOnly)
{
    const auto& c = ctx();
    const std::vector<std::string> order = {"default-src", "script-src", "style-src", "img-src",
                                            "connect-src", "font-src", "media-src", "object-src",
                                            "frame-src", "worker-src", "base-uri", "form-action"};
    // Both sizes are settled first because the loop indexes the two policies with the same i.
    ASSERT_EQ(c.production_policy.directives.size(), order.size());
    ASSERT_EQ(c.development_policy.directives.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto& prod = c.production_policy.directives[i];
        const auto& dev = c.development_policy.directives[i];
        EXPECT_EQ(prod.name, order[i]);
        if (prod.name != "connect-src") {
            EXPECT_EQ(prod.sources, dev.sources) << prod.name;
            continue;
        }
        // The two extra sources are the development server's, for its web socket and for plain
        // requests. They must come last, in this order, as they are read from the end; the size
        // check also keeps size() - 2 from wrapping below zero.
        ASSERT_EQ(dev.sources.size(), prod.sources.size() + 2);
        EXPECT_EQ(dev.sources[dev.sources.size() - 2], "ws://127.0.0.1:1420");
        EXPECT_EQ(dev.sources.back(), "http://127.0.0.1:1420");
    }
    std::string header = policy_header(c.production_policy, {});
    // The port appears in the development sources alone, so finding it here would mean that they
    // had leaked into the production header.
    EXPECT_EQ(header.find("1420"), std::string::npos);
    EXPECT_TRUE(header.starts_with("default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src"));
    EXPECT_TRUE(header.ends_with("base-uri 'self'; form-action 'none'"));
    // Browsers ignore 'unsafe-inline' in a source list that also holds a hash or nonce, so
    // style-src has to keep its sources unchanged for inline styles to work.
    EXPECT_EQ(c.production_policy.keep_as_written, std::vector<std::string>{"style-src"});
}

TEST(Policy, ScriptHashesJoinScriptSrcOnce)
{
    SecurityPolicy p;
    p.directives = {{"default-src", {"'self'"}}, {"script-src", {"'self'"}}, {"style-src", {"'self'"}}};
    p.keep_as_written = {"style-src"};
    // The second A and the 'self' already in the directive are both dropped, and the rest keep
    // their order: 'self' gains A, then B. The other directives gain nothing.
    const std::string_view hashes[] = {"'sha256-A'", "'sha256-B'", "'sha256-A'", "'self'"};
    EXPECT_EQ(policy_header(p, hashes),
              "default-src 'self'; script-src 'self' 'sha256-A' 'sha256-B'; style-src 'self'");
    // Being named in keep_as_written outranks the hashes: script-src now comes out with 'self'
    // alone.
    p.keep_as_written = {"script-src"};
    EXPECT_EQ(policy_header(p, hashes), "default-src 'self'; script-src 'self'; style-src 'self'");
}

TEST(Constants, VersionAndOriginParsing)
{
    EXPECT_TRUE(parse_semver("0.5.11"));
    // The pre-release part ends at the plus sign, so the build label b5 is not in it.
    EXPECT_EQ(parse_semver("1.2.3-rc.1+b5")->pre_release, "rc.1");
    // Exactly three numbers are needed, without a leading zero or sign, and a dash must be
    // followed by a pre-release text.
    for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1..3", "-1.2.3"})
        EXPECT_FALSE(parse_semver(bad)) << bad;
    auto o = parse_origin("http://127.0.0.1:1420");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->host, "127.0.0.1");
    EXPECT_EQ(o->port, 1420);
    // Scheme, host and port are all required, with no default port filled in; port 0 and ports
    // above 65535 are refused.
    for (const char* bad : {"127.0.0.1:1420", "http://127.0.0.1", "http://h:0", "http://h:70000", "http://:80"})
        EXPECT_FALSE(parse_origin(bad)) << bad;
}

} // namespace
} // namespace zv
