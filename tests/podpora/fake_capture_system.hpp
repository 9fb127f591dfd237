#pragma once
// A stand-in for the operating system under the capture sources: scripted
// adapters, sockets and firewall tool, a clock that moves only when slept on,
// and threads that the fake joins before it goes.

#include "boj/zachyt/capture_system.hpp"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {

struct ScriptedReceive {
    RawReceive::Kind kind = RawReceive::Kind::Datagram;
    std::vector<std::uint8_t> bytes;
    std::uint64_t capture_time_us = 0;
};

// Hands out its script, up to `batch` datagrams per receive (a Nothing entry
// ends a receive early), then reports nothing (or fails when asked to) with a
// short real pause, as a receive time-out would.
class FakeRawSocket final : public RawSocket {
public:
    explicit FakeRawSocket(std::deque<ScriptedReceive> script, bool fail_when_done = false,
                           std::shared_ptr<std::atomic<bool>> closed = nullptr, std::size_t batch = 1)
        : m_script(std::move(script)), m_fail_when_done(fail_when_done), m_closed(std::move(closed)),
          m_batch(batch)
    {
    }
    ~FakeRawSocket() override
    {
        if (m_closed)
            m_closed->store(true);
    }
    bool receive_batch(RawDatagramSink& sink) override;
    // The receives that handed over at least one datagram.
    std::size_t batches() const { return m_batches; }

private:
    std::deque<ScriptedReceive> m_script;
    bool m_fail_when_done;
    std::shared_ptr<std::atomic<bool>> m_closed;
    std::size_t m_batch;
    std::size_t m_batches = 0;
};

// An IPv4 header of 20 bytes plus payload, protocol as given.
std::vector<std::uint8_t> ipv4_datagram(Ipv4Address source, Ipv4Address destination, std::uint8_t protocol = 6,
                                        std::size_t payload = 8);

class FakeCaptureSystem final : public CaptureSystem {
public:
    FakeCaptureSystem() = default;
    ~FakeCaptureSystem() override;

    bool elevated = true;
    Result<std::vector<NetworkAdapter>> adapters = std::vector<NetworkAdapter>{};
    // Default: every address fails with "bind 99".
    std::function<Result<std::unique_ptr<RawSocket>>(const Ipv4Address&)> open_socket;
    // The 0-based start_thread call that fails with EAGAIN.
    std::optional<std::size_t> failing_thread_start;
    bool rule_needed = true;
    Result<std::string> program = std::string("C:\\Program Files\\ZV App\\zv-app.exe");
    // Default: exit code 0, no output.
    std::function<Result<CommandOutput>(const std::vector<std::string>&)> tool;
    // Called after every sleep with the fake time since the start.
    std::function<void(std::chrono::milliseconds)> after_sleep;

    bool is_elevated() override { return elevated; }
    Result<std::vector<NetworkAdapter>> list_adapters() override { return adapters; }
    Result<std::unique_ptr<RawSocket>> open_raw_socket(const Ipv4Address& address) override;
    Result<void> start_thread(std::string name, std::function<void()> body) override;
    bool firewall_rule_needed() override { return rule_needed; }
    Result<std::string> executable_path() override { return program; }
    Result<CommandOutput> run_firewall_tool(const std::vector<std::string>& arguments) override;
    std::chrono::steady_clock::time_point now() override;
    void sleep_for(std::chrono::milliseconds duration) override;

    std::chrono::milliseconds elapsed() const { return std::chrono::milliseconds(m_elapsed_ms.load()); }
    std::vector<std::string> thread_names();
    std::vector<std::vector<std::string>> tool_runs();
    // Waits for every thread started so far.
    void join_threads();

private:
    std::mutex m_mutex;
    std::vector<std::string> m_thread_names;
    std::vector<std::thread> m_threads;
    std::size_t m_thread_starts = 0;
    std::vector<std::vector<std::string>> m_tool_runs;
    std::atomic<long long> m_elapsed_ms{0};
};

} // namespace zv::test
