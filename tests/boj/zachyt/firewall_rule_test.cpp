/*
 * Checks the commands that add and delete the firewall rule, and the watchdog that widens it.
 * Adding deletes by name first and then adds. The watchdog looks at the shared direction counters
 * every three seconds of fake time and swaps the TCP-only rule for one without a protocol once 100
 * packets went out and none came in. It ends after widening, at an incoming packet, at a stop or
 * at ninety seconds. The fake system records the argument lists, which the tests compare word for
 * word.
 */
#include "boj/zachyt/firewall_rule.hpp"

#include "podpora/fake_capture_system.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

using namespace std::chrono_literals;
using test::FakeCaptureSystem;

const std::vector<std::string> delete_run = {"advfirewall", "firewall", "delete", "rule", "name=ZV App (čtení hry)"};

// The arguments expected of an add. The protocol word stands between program and edge, and only
// for the TCP-only rule; without it the rule covers every protocol. Order and wording both count
// in the comparison.
std::vector<std::string> add_run(bool tcp_only)
{
    std::vector<std::string> run = {
        "advfirewall",
        "firewall",
        "add",
        "rule",
        "name=ZV App (čtení hry)",
        "description=ZV App: příchozí kopie TCP paketů pro pasivní čtení AION 2 (DPS metr). Platí jen pro ZV App, "
        "jen když čtení běží; po vypnutí čtení se smaže.",
        "dir=in",
        "action=allow",
        "program=C:\\Program Files\\ZV App\\zv-app.exe",
    };
    if (tcp_only)
        run.push_back("protocol=tcp");
    run.insert(run.end(), {"edge=no", "profile=any", "enable=yes"});
    return run;
}

TEST(FirewallRule, AddingDeletesByNameFirstThenAddsTheRuleForThisProgram)
{
    for (bool tcp_only : {true, false}) {
        FakeCaptureSystem system;
        auto added = add_firewall_rule(system, tcp_only ? RuleProtocols::TcpOnly : RuleProtocols::All);
        EXPECT_TRUE(added.ok());
        EXPECT_EQ(system.tool_runs(), (std::vector<std::vector<std::string>>{delete_run, add_run(tcp_only)}));
    }
}

TEST(FirewallRule, FailuresComeBackAsTheTextsHandedUp)
{
    struct Case {
        const char* what;
        Result<std::string> program;
        Result<CommandOutput> add_answer;
        std::string expected;
        // 0 shows that the program path is asked for before even the delete runs; 2 means the
        // delete ran and then the add that failed.
        std::size_t runs;
    };
    // A refusal becomes "netsh " and the tool's output, trimmed and with bad bytes replaced: "
    // Chyba \x8a " loses its outer spaces and its last byte turns into U+FFFD. A launch error is
    // handed up without that prefix.
    const Case cases[] = {
        {"no executable path", Error::from_os(2, "No such file or directory"), CommandOutput{}, "No such file or directory (os error 2)", 0},
        {"netsh does not launch", std::string("C:\\zv.exe"), Error::from_os(2, "The system cannot find the file specified."),
         "The system cannot find the file specified. (os error 2)", 2},
        {"netsh refuses", std::string("C:\\zv.exe"),
         CommandOutput{1, "\r\n  The requested operation requires elevation (Run as administrator).\r\n\r\n"},
         "netsh The requested operation requires elevation (Run as administrator).", 2},
        {"netsh writes bytes that are not UTF-8", std::string("C:\\zv.exe"), CommandOutput{5, " Chyba \x8a " },
         "netsh Chyba \xEF\xBF\xBD", 2},
    };
    for (const auto& c : cases) {
        FakeCaptureSystem system;
        system.program = c.program;
        system.tool = [&](const std::vector<std::string>& arguments) -> Result<CommandOutput> {
            // The delete answers with a failure, as when there is no rule yet. The add must still
            // run, and this text must not reach the caller.
            if (arguments[2] == "delete")
                return CommandOutput{1, "No rules match the specified criteria."};
            return c.add_answer;
        };
        auto added = add_firewall_rule(system, RuleProtocols::TcpOnly);
        ASSERT_FALSE(added.ok()) << c.what;
        EXPECT_EQ(added.error().message, c.expected) << c.what;
        EXPECT_EQ(system.tool_runs().size(), c.runs) << c.what;
    }
}

TEST(FirewallRule, WithoutTheNeedForARuleNothingRunsAndAddingSucceeds)
{
    FakeCaptureSystem system;
    // With no rule needed, adding counts as a success, so a caller needs no separate case for it.
    system.rule_needed = false;
    EXPECT_TRUE(add_firewall_rule(system, RuleProtocols::TcpOnly).ok());
    delete_firewall_rule(system);
    EXPECT_TRUE(system.tool_runs().empty());
}

struct WatchdogRun {
    std::vector<std::vector<std::string>> tool_runs;
    // Fake time at which the watchdog returned.
    std::chrono::milliseconds ended_at;
};

// Runs the watchdog on this thread; set_counters is called after every sleep
// with the fake time, so the counters can change at a chosen moment.
WatchdogRun run_watchdog(std::function<void(std::chrono::milliseconds, DirectionCounters&)> set_counters,
                         StopFlag stop = std::make_shared<std::atomic<bool>>(false))
{
    FakeCaptureSystem system;
    auto counters = std::make_shared<DirectionCounters>();
    system.after_sleep = [&](std::chrono::milliseconds now) { set_counters(now, *counters); };
    firewall_watchdog_thread(system, stop, std::make_shared<std::atomic<bool>>(false), counters);
    return {system.tool_runs(), system.elapsed()};
}

// Stops at the target and never lowers the counter, so calling it after every sleep changes
// nothing once the value is reached.
void raise(std::atomic<std::uint64_t>& counter, std::uint64_t to)
{
    while (counter.load() < to)
        counter.fetch_add(1);
}

TEST(FirewallWatchdog, WidensAfterAHundredOutgoingWithNoIncoming)
{
    // 100 is the exact threshold: the look at 3 s deletes the rule and adds it again without the
    // protocol, and the watchdog ends there. With 99 it never widens.
    auto widened = run_watchdog([](auto, DirectionCounters& c) { raise(c.outgoing, 100); });
    EXPECT_EQ(widened.tool_runs, (std::vector<std::vector<std::string>>{delete_run, add_run(false)}));
    EXPECT_EQ(widened.ended_at, 3s); // the first look comes after one interval

    auto short_of_it = run_watchdog([](auto, DirectionCounters& c) { raise(c.outgoing, 99); });
    EXPECT_TRUE(short_of_it.tool_runs.empty());
    EXPECT_EQ(short_of_it.ended_at, 90s); // thirty looks, then the deadline
}

TEST(FirewallWatchdog, OneIncomingPacketEndsItForGood)
{
    // Outgoing passes 100 only after the incoming packet was seen.
    auto run = run_watchdog([](std::chrono::milliseconds now, DirectionCounters& c) {
        if (now >= 2s)
            raise(c.incoming, 1);
        if (now >= 4s)
            raise(c.outgoing, 500);
    });
    EXPECT_TRUE(run.tool_runs.empty());
    // The look at 3 s finds the incoming packet and ends the watchdog, so the 500 outgoing from 4
    // s on are never judged.
    EXPECT_EQ(run.ended_at, 3s);
}

TEST(FirewallWatchdog, TheLastLookIsAtNinetySeconds)
{
    struct Case {
        std::chrono::milliseconds outgoing_from;
        bool widened;
    };
    // Looks fall on multiples of 3 s. Packets from 87.1 s miss the look at 87 s but are caught by
    // the one at 90 s; those from 90.0 s are set at the end of that last sleep and still count;
    // 90.1 s is too late.
    for (auto c : {Case{87'100ms, true}, Case{90'000ms, true}, Case{90'100ms, false}}) {
        auto run = run_watchdog([&](std::chrono::milliseconds now, DirectionCounters& counters) {
            if (now >= c.outgoing_from)
                raise(counters.outgoing, 100);
        });
        EXPECT_EQ(!run.tool_runs.empty(), c.widened) << c.outgoing_from.count();
        EXPECT_LE(run.ended_at, 90s);
    }
}

TEST(FirewallWatchdog, AStopDuringTheSleepEndsItWithoutWidening)
{
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto run = run_watchdog(
        [&](std::chrono::milliseconds now, DirectionCounters& c) {
            raise(c.outgoing, 100);
            // The stop must be noticed within the three-second interval: set at 1 s, it ends the
            // watchdog at 1 s, although 100 outgoing packets would have widened the rule at 3 s.
            if (now >= 1s)
                stop->store(true);
        },
        stop);
    EXPECT_TRUE(run.tool_runs.empty());
    EXPECT_EQ(run.ended_at, 1s);

    stop->store(true);
    // With the flag set before the start, the watchdog returns without a single sleep.
    auto already = run_watchdog([](auto, DirectionCounters&) {}, stop);
    EXPECT_EQ(already.ended_at, 0s);
}

} // namespace
} // namespace zv
