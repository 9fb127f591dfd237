#pragma once
// What the capture sources ask of the operating system, in one interface so
// that tests can stand in for the system.

#include "platforma/firewall.hpp"
#include "platforma/sitove_adaptery.hpp"
#include "platforma/surovy_soket.hpp"
#include "spolecne/vysledek.hpp"
#include "spolecne/zamek.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zv {

// Shared by a capture's threads; set once to end them at their next turn.
using StopFlag = std::shared_ptr<std::atomic<bool>>;
// Packets that the full channel refused (`zahozeno`).
using DroppedCounter = std::shared_ptr<std::atomic<std::uint64_t>>;
// Why a source ended the run by itself (its helper died), for the status record.
using SourceFailure = std::shared_ptr<Locked<std::optional<std::string>>>;

class CaptureSystem {
public:
    virtual ~CaptureSystem() = default;

    virtual bool is_elevated() = 0;
    virtual Result<std::vector<NetworkAdapter>> list_adapters() = 0;
    virtual Result<std::unique_ptr<RawSocket>> open_raw_socket(const Ipv4Address& address) = 0;
    // Starts a detached thread under this name running body.
    virtual Result<void> start_thread(std::string name, std::function<void()> body) = 0;

    virtual bool firewall_rule_needed() = 0;
    virtual Result<std::string> executable_path() = 0;
    virtual Result<CommandOutput> run_firewall_tool(const std::vector<std::string>& arguments) = 0;

    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void sleep_for(std::chrono::milliseconds duration) = 0;
};

// The real system, shared by every capture.
CaptureSystem& os_capture_system();

// Starts a detached std::thread that names itself first; the failure to start
// one comes back as the system's error.
Result<void> start_named_thread(std::string name, std::function<void()> body);

} // namespace zv
