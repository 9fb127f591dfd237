/*
 * Builds the seven GTK facilities, each over the same host, and hands them to the registry as
 * unique pointers.
 */
#include "shell/facility/registry.hpp"
#include "shell/gtk/facility/gtk_host.hpp"

namespace zv::facility {

// Declared here by hand, so a factory whose signature changes must be changed here as well, or
// linking fails.
std::unique_ptr<Facility> make_clipboard_facility(GtkHost& host);
std::unique_ptr<Facility> make_global_shortcut_facility(GtkHost& host);
std::unique_ptr<Facility> make_notification_facility(GtkHost& host);
std::unique_ptr<Facility> make_opener_facility(GtkHost& host);
std::unique_ptr<Facility> make_tray_facility(GtkHost& host);
std::unique_ptr<Facility> make_webview_facility(GtkHost& host);
std::unique_ptr<Facility> make_window_facility(GtkHost& host);

// The host is passed on by reference and must outlive the facilities that keep it.
void add_gtk_facilities(Registry& registry, GtkHost& host)
{
    registry.add(make_clipboard_facility(host));
    registry.add(make_global_shortcut_facility(host));
    registry.add(make_notification_facility(host));
    registry.add(make_opener_facility(host));
    registry.add(make_tray_facility(host));
    registry.add(make_webview_facility(host));
    registry.add(make_window_facility(host));
}

} // namespace zv::facility
