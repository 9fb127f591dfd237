#pragma once
// The table of the shell's facilities, looked up by the bridge for every
// permitted "plugin:<facility>|<command>" call.

#include "shell/facility/facility.hpp"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace zv::facility {

// "plugin:store|get" -> {"store", "get"}; nullopt for any other form.
std::optional<std::pair<std::string_view, std::string_view>> split_command(std::string_view full_name);

class Registry {
public:
    void add(std::unique_ptr<Facility> facility);

    Facility* find_facility(std::string_view name) const;
    // The entry of "plugin:<facility>|<command>"; nullptr when no facility lists it.
    const CommandEntry* find(std::string_view full_name) const;

    // Main thread. False when no facility lists the command (nothing is
    // answered then); otherwise the call is answered now or later.
    bool call(std::string_view full_name, std::string window, nlohmann::json args, Reply reply);

private:
    std::vector<std::unique_ptr<Facility>> m_facilities;
};

// The facilities without a toolkit, on every system.
std::unique_ptr<Facility> make_app_facility(Host& host);
std::unique_ptr<Facility> make_autostart_facility(Host& host);
std::unique_ptr<Facility> make_event_facility(Host& host);
std::unique_ptr<Facility> make_path_facility(Host& host);
std::unique_ptr<Facility> make_process_facility(Host& host);
std::unique_ptr<Facility> make_store_facility(Host& host);
// Facilities whose every command is NotSupported here (menu, image, resources).
std::unique_ptr<Facility> make_menu_facility(Host& host);
std::unique_ptr<Facility> make_image_facility(Host& host);
std::unique_ptr<Facility> make_resources_facility(Host& host);
// Built in http.cpp and updater.cpp.
std::unique_ptr<Facility> make_http_facility(Host& host);
std::unique_ptr<Facility> make_updater_facility(Host& host);

void add_portable_facilities(Registry& registry, Host& host);

} // namespace zv::facility
