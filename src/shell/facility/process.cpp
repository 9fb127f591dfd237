// Ending the program and starting it again.

#include "aplikace/start.hpp" // k_wait_option
#include "platforma/proces.hpp"
#include "prikazy/app_handle.hpp"
#include "shell/facility/registry.hpp"

#include <array>

namespace zv::facility {

namespace {

constexpr std::array<CommandEntry, 2> k_commands = {{{"exit"}, {"restart"}}};

class ProcessFacility final : public Facility {
public:
    explicit ProcessFacility(Host& host) : m_host(host) {}
    std::string_view name() const override { return "process"; }
    std::span<const CommandEntry> commands() const override { return k_commands; }

    void call(Call c, Reply reply) override
    {
        int code = 0;
        if (c.command == "exit") {
            auto value = c.args.find("code");
            if (value != c.args.end() && value->is_number_integer())
                code = value->get<int>();
        } else {
            if (auto r = start_again(); !r)
                return reply(failure("the program could not be started again: " + r.error().display()));
        }
        // The calling page gets its answer before the loop ends.
        reply(ok_null());
        m_host.run_on_main([this, code] { m_host.app().exit(code); });
    }

private:
    // The new copy waits for this one to end; it would otherwise hand its
    // arguments to this copy as a second start and end at once.
    Result<void> start_again()
    {
        auto program = m_host.program_file();
        if (!program)
            return program.error();
        std::vector<std::string> args = m_host.app().args();
        std::vector<std::string> next = {std::string(k_wait_option),
                                         std::to_string(platforma::current_process_id())};
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == k_wait_option) {
                ++i; // an older wait is over
                continue;
            }
            next.push_back(args[i]);
        }
        return m_host.start_program(program.value(), next);
    }

    Host& m_host;
};

} // namespace

std::unique_ptr<Facility> make_process_facility(Host& host)
{
    return std::make_unique<ProcessFacility>(host);
}

} // namespace zv::facility
