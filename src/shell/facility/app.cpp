// Who the program is, for the pages.

#include "shell/facility/registry.hpp"
#include "spolecne/json_zapis.hpp"

#include <array>

namespace zv::facility {

namespace {

constexpr std::array<CommandEntry, 7> k_commands = {{
    {"bundle_type"}, {"identifier"}, {"register_listener"}, {"remove_listener"}, {"shell_version"},
    {"supports_multiple_windows"}, {"version"},
}};

class AppFacility final : public Facility {
public:
    explicit AppFacility(Host& host) : m_host(host) {}
    std::string_view name() const override { return "app"; }
    std::span<const CommandEntry> commands() const override { return k_commands; }

    void call(Call c, Reply reply) override
    {
        const Identity& id = m_host.context().identity;
        const std::string& n = c.command;
        if (n == "version")
            return reply(ok_json(id.version_text));
        if (n == "identifier")
            return reply(ok_json(id.identifier));
        if (n == "shell_version")
            return reply(ok_json(m_host.shell_version()));
        if (n == "supports_multiple_windows")
            return reply(ok_json(true));
        // The program is not installed from a package it could tell apart.
        if (n == "bundle_type")
            return reply(ok_null());
        // Application events (a back button, reopening) do not occur on the desktop; a listener is only noted.
        if (n == "register_listener")
            return reply(ok_json(m_next_listener++));
        return reply(ok_null());
    }

private:
    Host& m_host;
    std::uint64_t m_next_listener = 1;
};

} // namespace

std::unique_ptr<Facility> make_app_facility(Host& host)
{
    return std::make_unique<AppFacility>(host);
}

} // namespace zv::facility
