// Every command of the permission list reaches a facility that answers it,
// and the commands this system lacks say so. The facilities are only built
// and called where no display is needed.

#include "kontext/kontext.hpp"
#include "podpora/fake_facility_host.hpp"
#include "shell/facility/registry.hpp"
#include "shell/gtk/facility/gtk_host.hpp"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <set>

namespace zv::facility {
namespace {

using nlohmann::json;

// A host without a display: context, app handle, spawning and events are passed on to the fake
// host, while every window, web view and bus lookup gives null. That is enough to build the
// facility tables and to call the commands that only answer with an error.
class TableHost final : public GtkHost {
public:
    const AppContext& context() const override { return m_base.context(); }
    AppHandle& app() override { return m_base.app(); }
    void spawn(std::function<void()> task) override { m_base.spawn(std::move(task)); }
    // Runs the task before returning, on the caller's thread, because this test never turns a main
    // loop that could pick it up later.
    void run_on_main(std::function<void()> task) override { task(); }
    void emit(std::string_view e, std::string j) override { m_base.emit(e, std::move(j)); }
    void emit_to(std::string_view l, std::string_view e, std::string j) override { m_base.emit_to(l, e, std::move(j)); }
    GtkWindow* gtk_window(std::string_view) override { return nullptr; }
    WebKitWebView* web_view(std::string_view) override { return nullptr; }
    std::vector<std::string> labels() override { return {"main"}; }
    GDBusConnection* session_bus() override { return nullptr; }

    test::FakeFacilityHost m_base;
};

// Built by the network facilities' own files; until they are registered their commands are not counted here.
const std::set<std::string, std::less<>> k_built_elsewhere = {"http", "updater"};

TEST(FacilityRegistry, EveryPermittedCommandHasAnAnswer)
{
    // Declared before the registry and so destroyed after it, since the facilities are registered
    // against this host.
    TableHost host;
    Registry registry;
    add_portable_facilities(registry, host);
    add_gtk_facilities(registry, host);
    int answered = 0, unsupported = 0;
    for (const auto& permission : host.context().capability.permissions) {
        auto parts = split_command(permission);
        ASSERT_TRUE(parts) << permission;
        // The skip holds only while the facility is missing. Once "http" or "updater" is
        // registered, its commands are checked like the rest.
        if (k_built_elsewhere.contains(parts->first) && !registry.find_facility(parts->first))
            continue;
        const CommandEntry* entry = registry.find(permission);
        ASSERT_NE(entry, nullptr) << permission << " falls through unanswered";
        if (entry->support == Support::Answered) {
            ++answered;
            continue;
        }
        ++unsupported;
        // Nothing is waited for here: the callback has to fire before call() returns, or `got` is
        // still empty at the check. The call itself returns true, because an unsupported command
        // is listed and answered with an error, not unknown.
        std::optional<CommandAnswer> got;
        EXPECT_TRUE(registry.call(permission, "main", json::object(), [&](CommandAnswer a) { got = std::move(a); }));
        ASSERT_TRUE(got) << permission;
        EXPECT_FALSE(got->ok);
        EXPECT_EQ(got->text, "The command " + permission + " is not supported on this system");
    }
    // Without these bounds the loop would also pass if the whole table were marked unsupported.
    EXPECT_GT(answered, 90);
    EXPECT_LT(unsupported, 70);
    // Nothing off the list: a facility's table holds only permitted names.
    for (auto name : {"store", "window", "event", "notification", "menu", "global-shortcut"}) {
        for (auto& e : registry.find_facility(name)->commands()) {
            std::string full = "plugin:" + std::string(name) + "|" + std::string(e.name);
            // The binary search needs the permission list sorted; in an unsorted list it could
            // miss a name that is there.
            EXPECT_TRUE(std::binary_search(host.context().capability.permissions.begin(),
                                           host.context().capability.permissions.end(), full))
                << full;
        }
    }
    // Three ways to miss: an unknown command of a known facility, an unknown facility, and a name
    // without the "plugin:" prefix.
    EXPECT_EQ(registry.find("plugin:store|drop_table"), nullptr);
    EXPECT_EQ(registry.find("plugin:nic|get"), nullptr);
    EXPECT_EQ(registry.find("store|get"), nullptr);
}

class PortableFacilities : public ::testing::Test {
protected:
    // Turns the callback interface into a plain return value. A name the registry does not know
    // and an answer that does not come within ten seconds both become failed answers with their
    // own text, so a test fails with a reason instead of hanging.
    CommandAnswer call(std::string full, json args = json::object(), std::string window = "main")
    {
        // Shared with the callback, so a late answer after the timeout still has a live promise to
        // write to. A promise takes one value, so a second answer to the same call would throw.
        auto promise = std::make_shared<std::promise<CommandAnswer>>();
        auto future = promise->get_future();
        if (!m_registry.call(full, std::move(window), std::move(args),
                             [promise](CommandAnswer a) { promise->set_value(std::move(a)); }))
            return CommandAnswer{false, "not listed"};
        if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            return CommandAnswer{false, "no answer"};
        return future.get();
    }

    void SetUp() override { add_portable_facilities(m_registry, m_host); }

    test::FakeFacilityHost m_host;
    Registry m_registry;
};

TEST_F(PortableFacilities, EventsGoToEveryWindowOrToOneInTheOrderSent)
{
    ASSERT_TRUE(call("plugin:event|emit", {{"event", "stav"}, {"payload", {{"n", 1}}}}).ok);
    ASSERT_TRUE(call("plugin:event|emit_to", {{"event", "overlay-presun"}, {"target", "overlay-boj"}, {"payload", 2}},
                     "main")
                    .ok);
    // The target may be a bare label or an object with a kind and a label; both end up as the
    // plain label in the sent record.
    ASSERT_TRUE(call("plugin:event|emit_to",
                     {{"event", "rozlozeni"}, {"target", {{"kind", "WebviewWindow"}, {"label", "main"}}}})
                    .ok);
    ASSERT_TRUE(call("plugin:event|emit", {{"event", "bez-obsahu"}}).ok);
    auto sent = m_host.sent();
    ASSERT_EQ(sent.size(), 4u);
    // An empty target marks an event meant for every window.
    EXPECT_EQ(sent[0].target, "");
    EXPECT_EQ(sent[0].payload, R"({"n":1})");
    EXPECT_EQ(sent[1].target, "overlay-boj");
    EXPECT_EQ(sent[1].event, "overlay-presun");
    EXPECT_EQ(sent[2].target, "main");
    // An event sent without a payload carries JSON null, not an empty text.
    EXPECT_EQ(sent[3].payload, "null");

    // Event names with quotes and brackets are refused, and so is emit_to without a target.
    auto bad = call("plugin:event|emit", {{"event", "x'); alert(1); ('"}});
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(call("plugin:event|emit_to", {{"event", "a"}}).ok);
    auto id = call("plugin:event|listen", {{"event", "stav"}});
    ASSERT_TRUE(id.ok);
    // The listener id comes back as JSON text, so it is parsed before it is handed to unlisten.
    EXPECT_TRUE(call("plugin:event|unlisten", {{"event", "stav"}, {"eventId", json::parse(id.text)}}).ok);
}

TEST_F(PortableFacilities, TheAppTellsWhoItIsAndTheProcessEnds)
{
    // Answers are JSON texts, which is why a string result has quotes inside it.
    EXPECT_EQ(call("plugin:app|version").text, "\"0.5.11\"");
    EXPECT_EQ(call("plugin:app|identifier").text, "\"cz.brindlemoor.app\"");
    EXPECT_EQ(call("plugin:app|supports_multiple_windows").text, "true");
    EXPECT_TRUE(call("plugin:app|shell_version").ok);
    EXPECT_TRUE(call("plugin:resources|close", {{"rid", 1}}).ok);

    // The fake handle only records the exit code, so the test process goes on and can read it.
    EXPECT_TRUE(call("plugin:process|exit", {{"code", 3}}).ok);
    EXPECT_EQ(m_host.handle.exit_code, 3);
}

TEST_F(PortableFacilities, PathTextsAreWorkedOutWithoutTouchingFiles)
{
    // The parts join to "/a/b/../c/d.json", and ".." then removes "b", which leaves "/a/c/d.json".
    EXPECT_EQ(call("plugin:path|join", {{"paths", {"/a", "b/../c", "d.json"}}}).text, "\"/a/c/d.json\"");
    EXPECT_EQ(call("plugin:path|basename", {{"path", "/a/b/mapa.json"}, {"ext", ".json"}}).text, "\"mapa\"");
    EXPECT_EQ(call("plugin:path|dirname", {{"path", "/a/b/mapa.json"}}).text, "\"/a/b\"");
    EXPECT_EQ(call("plugin:path|extname", {{"path", "/a/b/mapa.json"}}).text, "\"json\"");
    // A path without an extension is an error here, not an empty text.
    EXPECT_FALSE(call("plugin:path|extname", {{"path", "/a/b/mapa"}}).ok);
    EXPECT_EQ(call("plugin:path|is_absolute", {{"path", "a/b"}}).text, "false");
    EXPECT_EQ(call("plugin:path|normalize", {{"path", "/a/./b/../c"}}).text, "\"/a/c\"");
    EXPECT_FALSE(call("plugin:path|resolve_directory", {{"directory", 99}}).ok);
    // The extra path is appended to the resolved directory, which ends in the app's identifier.
    // Only the end is compared, as the start depends on the user's environment.
    auto config = call("plugin:path|resolve_directory", {{"directory", 13}, {"path", "nastaveni.json"}});
    ASSERT_TRUE(config.ok) << config.text;
    EXPECT_TRUE(json::parse(config.text).get<std::string>().ends_with("/cz.brindlemoor.app/nastaveni.json"));
    auto home = call("plugin:path|resolve_directory", {{"directory", 21}});
    ASSERT_TRUE(home.ok) << home.text;
    EXPECT_EQ(json::parse(home.text), std::getenv("HOME"));
}

} // namespace
} // namespace zv::facility
