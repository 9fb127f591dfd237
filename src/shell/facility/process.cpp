// Ending the program and starting it again.

#include "aplikace/start.hpp" // k_wait_option
#include "platforma/proces.hpp"
#include "platforma/spusteni_programu.hpp"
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
        auto exe = platforma::current_executable();
        if (!exe)
            return exe.error();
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
        return platforma::start_detached(exe.value().string(), next);
    }

    Host& m_host;
};

constexpr std::array<CommandEntry, 5> k_image = {{
    {"from_bytes", Support::NotSupported}, {"from_path", Support::NotSupported}, {"new", Support::NotSupported},
    {"rgba", Support::NotSupported}, {"size", Support::NotSupported},
}};

constexpr std::array<CommandEntry, 20> k_menu = {{
    {"append", Support::NotSupported}, {"create_default", Support::NotSupported},
    {"insert", Support::NotSupported}, {"is_checked", Support::NotSupported},
    {"is_enabled", Support::NotSupported}, {"items", Support::NotSupported},
    {"popup", Support::NotSupported}, {"prepend", Support::NotSupported},
    {"remove", Support::NotSupported}, {"remove_at", Support::NotSupported},
    {"set_accelerator", Support::NotSupported}, {"set_as_app_menu", Support::NotSupported},
    {"set_as_help_menu_for_nsapp", Support::NotSupported}, {"set_as_window_menu", Support::NotSupported},
    {"set_as_windows_menu_for_nsapp", Support::NotSupported}, {"set_checked", Support::NotSupported},
    {"set_enabled", Support::NotSupported}, {"set_icon", Support::NotSupported},
    {"set_text", Support::NotSupported}, {"text", Support::NotSupported},
}};

// The pages make no images or menus of their own: every window draws its own
// title bar, and the tray menu is the program's.
class TableOnly final : public Facility {
public:
    TableOnly(std::string_view name, std::span<const CommandEntry> table) : m_name(name), m_table(table) {}
    std::string_view name() const override { return m_name; }
    std::span<const CommandEntry> commands() const override { return m_table; }
    void call(Call c, Reply reply) override { reply(failure("Command " + c.command + " not found")); }

private:
    std::string_view m_name;
    std::span<const CommandEntry> m_table;
};

constexpr std::array<CommandEntry, 1> k_resources = {{{"close"}}};

// Store handles are shared by every window and stay open; closing one is a no-op.
class ResourcesFacility final : public Facility {
public:
    std::string_view name() const override { return "resources"; }
    std::span<const CommandEntry> commands() const override { return k_resources; }
    void call(Call, Reply reply) override { reply(ok_null()); }
};

} // namespace

std::unique_ptr<Facility> make_process_facility(Host& host)
{
    return std::make_unique<ProcessFacility>(host);
}

std::unique_ptr<Facility> make_image_facility(Host&)
{
    return std::make_unique<TableOnly>("image", k_image);
}

std::unique_ptr<Facility> make_menu_facility(Host&)
{
    return std::make_unique<TableOnly>("menu", k_menu);
}

std::unique_ptr<Facility> make_resources_facility(Host&)
{
    return std::make_unique<ResourcesFacility>();
}

} // namespace zv::facility
