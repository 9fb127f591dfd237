/*
 * Routes a full command name such as "plugin:path|join" to the facility that lists it. call looks
 * the name up in the facilities' tables, answers unsupported commands itself and hands the others
 * on with the short name. Facilities are added through add and owned by the registry.
 */
#include "shell/facility/registry.hpp"

#include <algorithm>

namespace zv::facility {

// Splits at the first bar, so a later one stays in the command part; an empty part on either side
// is refused. The two views point into the caller's text and must not outlive it.
std::optional<std::pair<std::string_view, std::string_view>> split_command(std::string_view full_name)
{
    constexpr std::string_view prefix = "plugin:";
    if (!full_name.starts_with(prefix))
        return std::nullopt;
    full_name.remove_prefix(prefix.size());
    auto bar = full_name.find('|');
    if (bar == std::string_view::npos || bar == 0 || bar + 1 == full_name.size())
        return std::nullopt;
    return std::pair{full_name.substr(0, bar), full_name.substr(bar + 1)};
}

void Registry::add(std::unique_ptr<Facility> facility)
{
    if (facility)
        m_facilities.push_back(std::move(facility));
}

Facility* Registry::find_facility(std::string_view name) const
{
    // The first match wins, so a second facility added under the same name would never be reached.
    for (const auto& f : m_facilities) {
        if (f->name() == name)
            return f.get();
    }
    return nullptr;
}

const CommandEntry* Registry::find(std::string_view full_name) const
{
    auto parts = split_command(full_name);
    if (!parts)
        return nullptr;
    Facility* f = find_facility(parts->first);
    if (!f)
        return nullptr;
    auto commands = f->commands();
    auto it = std::find_if(commands.begin(), commands.end(),
                           [&](const CommandEntry& e) { return e.name == parts->second; });
    // Points into the facility's own table, not to a copy.
    return it == commands.end() ? nullptr : &*it;
}

// False means the name is unknown and the reply was not called, so the caller still has to answer
// the page. True means the reply was used or handed to the facility.
bool Registry::call(std::string_view full_name, std::string window, nlohmann::json args, Reply reply)
{
    const CommandEntry* entry = find(full_name);
    if (!entry)
        return false;
    if (entry->support == Support::NotSupported) {
        reply(failure(not_supported_text(full_name)));
        return true;
    }
    auto parts = split_command(full_name);
    Call c;
    c.window = std::move(window);
    c.command = std::string(parts->second);
    // Anything but an object, null for instance, leaves the empty object that Call starts with, so
    // facilities can search the arguments without testing their type.
    if (args.is_object())
        c.args = std::move(args);
    // find has just succeeded for the same name, so neither parts nor the facility can be null
    // here.
    find_facility(parts->first)->call(std::move(c), std::move(reply));
    return true;
}

void add_portable_facilities(Registry& registry, Host& host)
{
    registry.add(make_app_facility(host));
    registry.add(make_autostart_facility(host));
    registry.add(make_event_facility(host));
    registry.add(make_image_facility(host));
    registry.add(make_menu_facility(host));
    registry.add(make_path_facility(host));
    registry.add(make_process_facility(host));
    registry.add(make_resources_facility(host));
    registry.add(make_store_facility(host));
    registry.add(make_http_facility(host));
    registry.add(make_updater_facility(host));
}

} // namespace zv::facility
