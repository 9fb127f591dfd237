/*
 * Passes the capture's requests on to the real system, and starts the detached threads that the
 * sources and the helper run on. The one shared object has no state of its own.
 */
#include "boj/zachyt/capture_system.hpp"

#include "platforma/opravneni.hpp"
#include "platforma/thread_name.hpp"

#include <system_error>
#include <thread>

namespace zv {
namespace {

class OsCaptureSystem final : public CaptureSystem {
public:
    // The zv:: prefix is needed here and below: without it the name would find this member and
    // call itself without end.
    bool is_elevated() override { return zv::is_elevated(); }
    Result<std::vector<NetworkAdapter>> list_adapters() override { return list_network_adapters(); }
    Result<std::unique_ptr<RawSocket>> open_raw_socket(const Ipv4Address& address) override
    {
        return zv::open_raw_socket(address);
    }
    Result<void> start_thread(std::string name, std::function<void()> body) override
    {
        return start_named_thread(std::move(name), std::move(body));
    }
    bool firewall_rule_needed() override { return zv::firewall_rule_needed(); }
    Result<std::string> executable_path() override { return firewall_program_path(); }
    Result<CommandOutput> run_firewall_tool(const std::vector<std::string>& arguments) override
    {
        return zv::run_firewall_tool(arguments);
    }
    std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
    void sleep_for(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

} // namespace

CaptureSystem& os_capture_system()
{
    // Built on the first call; the language makes that safe when several threads call at once.
    static OsCaptureSystem system;
    return system;
}

Result<void> start_named_thread(std::string name, std::function<void()> body)
{
    try {
        // The thread owns its name and body, as the caller may return first. The catch covers
        // starting it, not running it: an exception that leaves body ends the program.
        std::thread([name = std::move(name), body = std::move(body)] {
            platforma::name_current_thread(name);
            body();
        }).detach();
    } catch (const std::system_error& failure) {
        return Error::from_errno(failure.code().value());
    }
    return {};
}

} // namespace zv
