// No menus: every window draws its own title bar, and the tray menu is the program's.

#include "shell/facility/registry.hpp"

#include <array>

namespace zv::facility {

namespace {

// Listing a name makes the registry answer "not supported"; an unlisted one makes Registry::call
// return false. Support must be spelled out in each entry, since its default is Answered. The
// array size has to match too: a larger one would add entries with an empty name.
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

} // namespace

std::unique_ptr<Facility> make_menu_facility(Host&)
{
    // The table has static storage, so the views the facility keeps stay valid.
    return make_table_only_facility("menu", k_menu);
}

} // namespace zv::facility
