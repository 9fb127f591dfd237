/*
 * Builds the netsh commands for the program's inbound rule, runs them through CaptureSystem and
 * decides when the rule must widen. Adding goes through deletion first, and the watchdog reuses
 * the same path with RuleProtocols::All. Where no rule is needed, both adding and deleting do
 * nothing.
 */
#include "boj/zachyt/firewall_rule.hpp"

#include "boj/zachyt/capture_error_text.hpp"

namespace zv {
namespace {

// Text of blanks alone gives an empty string. For " Ok.\r\n" first is 1 and last is 3, so three
// characters remain: "Ok.".
std::string trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n\v\f";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

// Either flag may be null, which counts as not stopped.
bool stopped(const StopFlag& stop, const StopFlag& source_stop)
{
    return (stop && stop->load()) || (source_stop && source_stop->load());
}

} // namespace

std::vector<std::string> firewall_add_arguments(std::string_view program, RuleProtocols protocols)
{
    std::vector<std::string> arguments = {
        "advfirewall",
        "firewall",
        "add",
        "rule",
        "name=" + std::string(firewall_rule_name),
        "description=" + std::string(firewall_rule_description),
        "dir=in",
        "action=allow",
        "program=" + utf8_lossy(program),
    };
    // For All the argument is left out, and netsh then applies the rule to any protocol.
    if (protocols == RuleProtocols::TcpOnly)
        arguments.push_back("protocol=tcp");
    arguments.insert(arguments.end(), {"edge=no", "profile=any", "enable=yes"});
    return arguments;
}

std::vector<std::string> firewall_delete_arguments()
{
    return {"advfirewall", "firewall", "delete", "rule", "name=" + std::string(firewall_rule_name)};
}

Result<void> add_firewall_rule(CaptureSystem& system, RuleProtocols protocols)
{
    if (!system.firewall_rule_needed())
        return {};
    auto program = system.executable_path();
    if (!program)
        return capture_text_error(program.error().display());
    // netsh accepts several rules with one name, so adding without deleting would pile up copies
    // and keep the narrow rule beside the wide one.
    delete_firewall_rule(system);
    auto run = system.run_firewall_tool(firewall_add_arguments(program.value(), protocols));
    if (!run)
        return capture_text_error(run.error().display());
    // The tool ran but refused, for which its exit code is the sign; its own output becomes the
    // error text.
    if (run.value().exit_code != 0)
        return capture_text_error("netsh " + trimmed(utf8_lossy(run.value().standard_output)));
    return {};
}

void delete_firewall_rule(CaptureSystem& system)
{
    if (!system.firewall_rule_needed())
        return;
    (void)system.run_firewall_tool(firewall_delete_arguments());
}

void firewall_watchdog_thread(CaptureSystem& system, StopFlag stop, StopFlag source_stop,
                              std::shared_ptr<DirectionCounters> counters)
{
    using namespace std::chrono_literals;
    constexpr auto step = 100ms;
    const auto deadline = system.now() + firewall_watchdog_lifetime;
    for (;;) {
        if (system.now() >= deadline || stopped(stop, source_stop))
            return;
        // The 3 s sleep comes in steps so that a stop is noticed quickly.
        for (auto slept = 0ms; slept < firewall_watchdog_interval && !stopped(stop, source_stop); slept += step)
            system.sleep_for(step);
        // A capture stopped during the sleep must not get a rule widened
        // after its own clean-up deleted it.
        if (stopped(stop, source_stop))
            return;
        // Checked before the outgoing count: a single incoming packet shows that the present rule
        // works, however many outgoing ones there are.
        if (counters->incoming.load() != 0)
            return;
        // With none incoming, 99 outgoing packets lead to another round and 100 widen the rule.
        // The result is ignored, and the watchdog ends without a second try.
        if (counters->outgoing.load() >= firewall_widen_after_outgoing) {
            (void)add_firewall_rule(system, RuleProtocols::All);
            return;
        }
    }
}

} // namespace zv
