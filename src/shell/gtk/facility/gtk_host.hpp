#pragma once
// What the GTK facilities reach beyond the portable Host: the toolkit's
// window and web view of a label. Main thread only.

#include "shell/facility/facility.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>
#include <vector>

namespace zv::facility {

class GtkHost : public Host {
public:
    // nullptr when there is no window `label`.
    virtual GtkWindow* gtk_window(std::string_view label) = 0;
    virtual WebKitWebView* web_view(std::string_view label) = 0;
    virtual std::vector<std::string> labels() = 0;
    // The bus connection the tray and the notifications share; nullptr without a session bus.
    virtual GDBusConnection* session_bus() = 0;
};

// window, clipboard-manager, global-shortcut, notification, opener, tray, webview.
void add_gtk_facilities(class Registry& registry, GtkHost& host);

} // namespace zv::facility
