/*
 * Checks the bridge between page script and program. A page's JSON call is parsed into key, name
 * and arguments, routed to one of two handlers if the window, the frame and the command are
 * permitted, and its answer is wrapped in a JSON reply; events travel the other way as a script.
 * The address test decides what counts as the application's own page and what is opened outside.
 * Routing is tested with handlers that record each call, so a refusal can be shown to have reached
 * neither.
 */
#include "kontext/kontext.hpp"
#include "shell/most.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(PageCall, Parsing)
{
    auto full = parse_page_call(R"({"key":"k","name":"boj_rezim","args":{"jenBossove":true}})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->key, "k");
    EXPECT_EQ(full->name, "boj_rezim");
    ASSERT_TRUE(full->args);
    EXPECT_EQ((*full->args)["jenBossove"], true);

    // Left-out arguments become an empty object, so a command need not tell the two apart. A raw
    // call instead leaves args unset.
    auto no_args = parse_page_call(R"({"key":"k","name":"boj_stav"})");
    ASSERT_TRUE(no_args && no_args->args);
    EXPECT_TRUE(no_args->args->is_object());

    auto raw = parse_page_call(R"({"key":"k","name":"x","raw":true})");
    ASSERT_TRUE(raw);
    EXPECT_FALSE(raw->args);

    // Covers text that is not JSON or is cut short, a root that is not an object, a missing key or
    // name, and a key that is not a string.
    for (const char* bad : {"", "[]", "{}", R"({"key":"k"})", R"({"name":"x"})", R"({"key":1,"name":"x"})",
                            "{\"key\":\"k\",\"name\":\"x\"", "null"})
        EXPECT_FALSE(parse_page_call(bad)) << bad;
}

TEST(Reply, JsonOrErrorText)
{
    // A success value is inserted as JSON just as it stands, while an error is plain text and gets
    // quoted and escaped. An empty success text becomes null, as the reply would otherwise not be
    // valid JSON.
    EXPECT_EQ(reply_text({true, R"({"bezi":false})"}), R"({"ok":true,"value":{"bezi":false}})");
    EXPECT_EQ(reply_text({true, ""}), R"({"ok":true,"value":null})");
    EXPECT_EQ(reply_text({false, "kod:interni|\"x\""}), R"({"ok":false,"error":"kod:interni|\"x\""})");
}

TEST(EventScript, NameAndPayloadTravelAsQuotedStrings)
{
    // A payload cannot end the call early or run its own code.
    const std::string payload = R"({"a":"\");alert(1);//</script>"})";
    std::string s = event_delivery_script("boj-stav", payload);
    const std::string head = R"(window.__ZV__ && window.__ZV__._deliver("boj-stav", )";
    ASSERT_TRUE(s.starts_with(head));
    // These two characters close the call; the substr below cuts them off together with the head,
    // leaving only the payload argument.
    ASSERT_TRUE(s.ends_with(");"));
    // The argument is one JSON string literal that reads back as the payload itself.
    auto arg = nlohmann::json::parse(s.substr(head.size(), s.size() - head.size() - 2));
    ASSERT_TRUE(arg.is_string());
    EXPECT_EQ(arg.get<std::string>(), payload);
}

// Records what one routed call did: which handler saw it and which answers came back.
struct Routed {
    std::vector<std::string> program_calls;
    std::vector<std::string> facility_calls;
    std::vector<CommandAnswer> answers;
};

void route(Routed& r, const Capability& cap, std::string_view label, bool own_frame, std::string name)
{
    BridgeRoutes routes;
    // Only a pointer is stored, so the capability has to outlive the routing call.
    routes.capability = &cap;
    routes.program = [&r](CommandCall c) {
        r.program_calls.push_back(c.name);
        // Returning false means the handler has not answered, and the router then replies "not
        // found" itself. A handler that returns true must already have answered.
        if (c.name != "boj_stav")
            return false;
        c.answer({true, R"({"bezi":false})"});
        return true;
    };
    routes.facility = [&r](std::string_view, CommandCall c) {
        r.facility_calls.push_back(c.name);
        if (c.name != "plugin:app|version")
            return false;
        c.answer({true, "\"0.5.11\""});
        return true;
    };
    route_page_call(routes, label, own_frame, PageCall{"k", std::move(name), nlohmann::json::object()},
                    [&r](CommandAnswer a) { r.answers.push_back(std::move(a)); });
}

TEST(OwnAddress, OnlyTheOriginItselfAndWhatLiesBelowIt)
{
    struct Case {
        const char* uri;
        bool own;
        bool outside;
    };
    const Case cases[] = {
        {"zv://localhost", true, false},           {"zv://localhost/", true, false},
        {"zv://localhost/overlay?id=boj", true, false}, {"zv://localhost#x", true, false},
        {"zv://localhost.example.org/", false, false}, {"zv://localhost:8080/", false, false},
        {"zv://localhos", false, false},            {"https://example.org/", false, true},
        {"http://example.org/", false, true},      {"data:text/html,x", false, false},
        {"file:///etc/passwd", false, false},       {"about:blank", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_own_address(c.uri, "zv://localhost"), c.own) << c.uri;
        EXPECT_EQ(opens_outside(c.uri), c.outside) << c.uri;
    }
}

TEST(RoutePageCall, EveryCallIsAnsweredOnceAndRefusalsNeverReachTheProgram)
{
    // The permission list comes from the application's own context builder and not from a copy in
    // the test; empty assets are enough, as routing serves none.
    const AppContext ctx = build_app_context(EmbeddedAssets{});
    struct Case {
        const char* label;
        bool own_frame;
        const char* name;
        bool ok;
        std::string text;
        bool reached;
    };
    // The first five rows pass the permission check, and two of them still fail because the
    // handler does not know the command. The last three are refused by window label, by command
    // name and by frame, each with its own text.
    const Case cases[] = {
        {"main", true, "boj_stav", true, R"({"bezi":false})", true},
        {"overlay-boj", true, "boj_stav", true, R"({"bezi":false})", true},
        {"main", true, "plugin:app|version", true, "\"0.5.11\"", true},
        {"main", true, "boj_neni", false, "Command boj_neni not found", true},
        {"main", true, "plugin:app|bundle_type", false, "Command plugin:app|bundle_type not found", true},
        {"cizi", true, "boj_stav", false, "Command boj_stav not allowed by ACL: no permission for window cizi", false},
        {"main", true, "plugin:fs|read_file", false, "Command plugin:fs|read_file not allowed by ACL: not in the permission list",
         false},
        {"main", false, "boj_stav", false,
         "Command boj_stav not allowed by ACL: the call did not come from the application's own page", false},
    };
    for (const auto& c : cases) {
        Routed r;
        route(r, ctx.capability, c.label, c.own_frame, c.name);
        // Stops the test on a missing answer, since the next lines read the first one; a second
        // answer is just as wrong.
        ASSERT_EQ(r.answers.size(), 1u) << c.name;
        EXPECT_EQ(r.answers[0].ok, c.ok) << c.label << " " << c.name;
        EXPECT_EQ(r.answers[0].text, c.text);
        // The sum must be exactly one for a permitted call, so a command that one handler declines
        // is not offered to the other.
        EXPECT_EQ(r.program_calls.size() + r.facility_calls.size(), c.reached ? 1u : 0u) << c.name;
    }
}

} // namespace
} // namespace zv
