#pragma once
// The inbound allow rule for the program's own executable that lets the raw
// sockets see incoming copies, and the watchdog that widens it to every
// protocol when only the host's own outgoing packets show up.

#include "boj/zachyt/capture_system.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

inline constexpr std::string_view firewall_rule_name = "ZV App (čtení hry)";
inline constexpr std::string_view firewall_rule_description =
    "ZV App: příchozí kopie TCP paketů pro pasivní čtení AION 2 (DPS metr). Platí jen pro ZV App, jen když čtení "
    "běží; po vypnutí čtení se smaže.";

enum class RuleProtocols { TcpOnly, All };

std::vector<std::string> firewall_add_arguments(std::string_view program, RuleProtocols protocols);
std::vector<std::string> firewall_delete_arguments();

// Replaces the rule (deleting it by name first). The error's message is the
// text handed up: the system's text, or "netsh <its trimmed output>".
Result<void> add_firewall_rule(CaptureSystem& system, RuleProtocols protocols);
// Every failure is ignored; deleting a missing rule is harmless.
void delete_firewall_rule(CaptureSystem& system);

// Raised by one with atomic adds by every raw-socket thread of a capture.
struct DirectionCounters {
    std::atomic<std::uint64_t> outgoing{0};
    std::atomic<std::uint64_t> incoming{0};
};

inline constexpr std::chrono::seconds firewall_watchdog_lifetime{90};
inline constexpr std::chrono::seconds firewall_watchdog_interval{3};
inline constexpr std::uint64_t firewall_widen_after_outgoing = 100;

// Body of the thread `boj-firewall`. Looks at the counters every 3 s for at
// most 90 s: one incoming packet ends it; 100 outgoing with none incoming
// widen the rule and end it. Either stop flag ends it within a sleep step.
void firewall_watchdog_thread(CaptureSystem& system, StopFlag stop, StopFlag source_stop,
                              std::shared_ptr<DirectionCounters> counters);

} // namespace zv
