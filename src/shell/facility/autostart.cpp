// Start with the system, through the program's own start-with-the-system
// code; its files and tools block, so the work runs on a worker.

#include "shell/facility/registry.hpp"
#include "spusteni/spusteni.hpp"

#include <array>

namespace zv::facility {

namespace {

constexpr std::array<CommandEntry, 3> k_commands = {{{"disable"}, {"enable"}, {"is_enabled"}}};

class AutostartFacility final : public Facility {
public:
    explicit AutostartFacility(Host& host) : m_host(host) {}
    std::string_view name() const override { return "autostart"; }
    std::span<const CommandEntry> commands() const override { return k_commands; }

    void call(Call c, Reply reply) override
    {
        m_host.spawn([n = std::move(c.command), reply = std::move(reply)] {
            if (n == "is_enabled")
                return reply(ok_json(autostart_task_exists()));
            auto error = set_autostart_task(n == "enable");
            reply(error ? failure(*error) : ok_null());
        });
    }

private:
    Host& m_host;
};

} // namespace

std::unique_ptr<Facility> make_autostart_facility(Host& host)
{
    return std::make_unique<AutostartFacility>(host);
}

} // namespace zv::facility
