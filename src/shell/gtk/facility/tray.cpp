// The tray icon belongs to the program (its menu is the program's); the pages make none.

#include "shell/facility/registry.hpp"
#include "shell/gtk/facility/gtk_host.hpp"

#include <array>

namespace zv::facility {

namespace {

// Every entry is marked NotSupported, so there is no command to carry out and no class with a
// call() of its own. The table has static lifetime and can be referred to as long as the program
// runs.
constexpr std::array<CommandEntry, 15> k_tray = {{
    {"get_by_id", Support::NotSupported}, {"remove_by_id", Support::NotSupported},
    {"set_icon", Support::NotSupported}, {"set_icon_as_template", Support::NotSupported},
    {"set_icon_templated", Support::NotSupported}, {"set_icon_with_as_template", Support::NotSupported},
    {"set_menu", Support::NotSupported}, {"set_native_icon", Support::NotSupported},
    {"set_show_menu_on_left_click", Support::NotSupported}, {"set_show_menu_on_right_click", Support::NotSupported},
    {"set_temp_dir_path", Support::NotSupported}, {"set_title", Support::NotSupported},
    {"set_tooltip", Support::NotSupported}, {"set_visible", Support::NotSupported},
    {"show_menu", Support::NotSupported},
}};

} // namespace

// The host stays unnamed because nothing here uses it; the parameter keeps the signature equal to
// that of the other factories.
std::unique_ptr<Facility> make_tray_facility(GtkHost&)
{
    return make_table_only_facility("tray", k_tray);
}

} // namespace zv::facility
