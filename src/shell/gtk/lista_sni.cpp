/*
 * Puts a tray icon on the session bus and answers the tray host's questions about it and its menu.
 * Construction stores the data and starts an asynchronous connection; once the bus is there,
 * connected() exports the item and menu objects, claims a name and watches for the watcher, whose
 * arrival triggers registration. From then on the host drives the code: it reads properties and
 * the layout, and its clicks come back through the handlers. The bus callbacks work on a raw State
 * pointer, so the destructor of State has to cut them off before the memory goes.
 */
#include "shell/gtk/lista_sni.hpp"

#include <gio/gio.h>

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace zv {

namespace {

// Registration sends just the bus name, so a host looks for the item at this conventional path.
// The menu path is free to differ because the Menu property announces it.
constexpr const char* k_item_path = "/StatusNotifierItem";
constexpr const char* k_menu_path = "/MenuBar";
constexpr const char* k_item_interface = "org.kde.StatusNotifierItem";
constexpr const char* k_menu_interface = "com.canonical.dbusmenu";
constexpr const char* k_watcher = "org.kde.StatusNotifierWatcher";

// GDBus dispatches by this description and turns away calls whose arguments do not fit the
// declared types before a handler sees them. The handlers unpack with fixed format strings, so a
// changed signature here needs the same change in the matching g_variant_get or g_variant_new.
constexpr const char* k_introspection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/><signal name="NewIcon"/><signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/><arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/><arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/><arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/><arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/><arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/><arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/><arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/><arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/><arg name="idErrors" type="ai" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg name="updatedProps" type="a(ia{sv})"/><arg name="removedProps" type="a(ias)"/>
    </signal>
    <signal name="LayoutUpdated"><arg name="revision" type="u"/><arg name="parent" type="i"/></signal>
  </interface>
</node>)xml";

// Shared by the trays of the process, so that two of them do not claim the same bus name.
std::atomic<int> g_item_counter{0};

} // namespace

// Works byte by byte, which leaves UTF-8 text whole because '_' never occurs inside a multi-byte
// character. "save_as" becomes "save__as", which a host shows with one underscore again.
std::string dbusmenu_label(std::string_view label)
{
    std::string out;
    for (char c : label) {
        if (c == '_')
            out += '_';
        out += c;
    }
    return out;
}

// Lives on the heap behind SniTray, so its address stays the same while GDBus holds it as callback
// data. A zero id or a null bus or node means that connected() has not got that far yet.
struct SniTray::State {
    std::string id;
    std::string tooltip;
    TrayMenu menu;
    bool item_is_menu = false;
    std::optional<TrayImage> image;
    Handlers handlers;
    std::string bus_name;
    // Grows by one with each set_menu() and goes out with the layout, so a host can tell a stale
    // layout from the current one.
    guint32 revision = 1;

    // Guards the two asynchronous calls that carry a State pointer: the bus connection and the
    // question for the host. Cancelling it makes their callbacks leave before they use that
    // pointer.
    GCancellable* cancel = g_cancellable_new();
    GDBusConnection* bus = nullptr;
    GDBusNodeInfo* node = nullptr;
    guint item_registration = 0;
    guint menu_registration = 0;
    guint name_owner = 0;
    guint watcher_watch = 0;
    guint host_signals = 0;
    bool watcher_present = false;
    bool host_registered = false;

    // Cancelling comes first so that a call still under way ends with a cancelled error instead of
    // reaching a freed State. The subscriptions, the name and the objects go next, and the
    // connection is released after them because undoing them needs it. The tests for zero cover a
    // tray destroyed before the bus answered, when there is nothing to undo.
    ~State()
    {
        g_cancellable_cancel(cancel);
        if (bus && host_signals)
            g_dbus_connection_signal_unsubscribe(bus, host_signals);
        if (watcher_watch)
            g_bus_unwatch_name(watcher_watch);
        if (name_owner)
            g_bus_unown_name(name_owner);
        if (bus && item_registration)
            g_dbus_connection_unregister_object(bus, item_registration);
        if (bus && menu_registration)
            g_dbus_connection_unregister_object(bus, menu_registration);
        if (bus)
            g_object_unref(bus);
        if (node)
            g_dbus_node_info_unref(node);
        g_object_unref(cancel);
    }

    // An index below zero gives the root's properties; otherwise it must be valid for `menu`. The
    // result is a floating reference, which the g_variant_new or builder call it is passed to
    // takes over. A caller that keeps it for itself has to sink it, as GetProperty does.
    GVariant* item_properties(int index) const
    {
        GVariantBuilder props;
        g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
        if (index < 0) {
            g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
        } else {
            const auto& item = menu[static_cast<std::size_t>(index)];
            g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(dbusmenu_label(item.label).c_str()));
            g_variant_builder_add(&props, "{sv}", "enabled", g_variant_new_boolean(TRUE));
            g_variant_builder_add(&props, "{sv}", "visible", g_variant_new_boolean(TRUE));
        }
        return g_variant_builder_end(&props);
    }

    // Item ids on the bus: 0 the root, then 1, 2, 3 for the items in order.
    int index_of(gint32 dbus_id) const
    {
        // The result -2 stays distinct from -1, which callers use for the root. With three items,
        // id 3 gives index 2, while 0 and 4 both give -2, so callers that accept the root test for
        // id 0 themselves. The test for values below 1 comes first so that a negative id is not
        // cast to a huge unsigned number.
        if (dbus_id < 1 || static_cast<std::size_t>(dbus_id) > menu.size())
            return -2;
        return dbus_id - 1;
    }

    // The menu is flat: the root gets each item as a child, and an item gets an empty child list.
    // GetLayout rejects unknown ids beforehand, which matters because index -2 would come out here
    // with the root's properties.
    GVariant* layout_of(gint32 parent) const
    {
        GVariantBuilder children;
        g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
        if (parent == 0) {
            for (std::size_t i = 0; i < menu.size(); ++i) {
                GVariantBuilder none;
                g_variant_builder_init(&none, G_VARIANT_TYPE("av"));
                g_variant_builder_add(&children, "v",
                                      g_variant_new("(i@a{sv}av)", static_cast<gint32>(i + 1),
                                                    item_properties(static_cast<int>(i)), &none));
            }
            return g_variant_new("(i@a{sv}av)", 0, item_properties(-1), &children);
        }
        return g_variant_new("(i@a{sv}av)", parent, item_properties(index_of(parent)), &children);
    }

    // Without an image the list is empty but still has its full type, so the property stays valid.
    GVariant* icon_pixmap() const
    {
        GVariantBuilder list;
        g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
        if (image) {
            // ARGB32 in network byte order.
            std::vector<std::uint8_t> argb;
            argb.reserve(image->rgba.size());
            // Moves alpha from the last place to the first: the bytes 10, 20, 30, 255 become 255,
            // 10, 20, 30. The bound i + 3 leaves out an incomplete pixel at the end, so 6 bytes
            // yield one pixel and no read past the buffer.
            for (std::size_t i = 0; i + 3 < image->rgba.size(); i += 4) {
                argb.push_back(image->rgba[i + 3]);
                argb.push_back(image->rgba[i]);
                argb.push_back(image->rgba[i + 1]);
                argb.push_back(image->rgba[i + 2]);
            }
            GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
            g_variant_builder_add(&list, "(ii@ay)", image->width, image->height, bytes);
        }
        return g_variant_builder_end(&list);
    }

    // Reports a click on a real item and drops the rest: the root, ids outside the menu and event
    // kinds such as "hovered".
    void menu_event(gint32 dbus_id, const char* event)
    {
        int index = index_of(dbus_id);
        if (index < 0 || std::string_view(event) != "clicked" || !handlers.on_menu)
            return;
        // A copy: the handler may replace the menu.
        std::string item = menu[static_cast<std::size_t>(index)].id;
        handlers.on_menu(item);
    }

    // The item interface has one call per finished click and none for press or release, so the
    // event goes out as a click with the button already up.
    void icon_event(TrayButton button, gint32 x, gint32 y)
    {
        if (handlers.on_icon)
            handlers.on_icon(TrayIconEvent{TrayEventKind::Click, button, TrayButtonState::Up, x, y});
    }

    // Sent without a reply callback or a State pointer, so it may still be under way when the tray
    // is destroyed. It is repeated for each watcher that appears, since a restarted one knows
    // nothing of items registered with its predecessor.
    void register_with_watcher()
    {
        if (!bus)
            return;
        g_dbus_connection_call(bus, k_watcher, "/StatusNotifierWatcher", k_watcher, "RegisterStatusNotifierItem",
                               g_variant_new("(s)", bus_name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                               nullptr, nullptr);
    }

    static void on_item_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                             GVariant* params, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* self = static_cast<State*>(data);
        std::string_view m = method;
        // The caller gets its empty reply before the handler runs, so a slow handler does not hold
        // up the host.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        // Scroll carries an integer and a string, so it has to leave before the arguments are
        // unpacked as two integers.
        if (m == "Scroll")
            return;
        gint32 x = 0, y = 0;
        g_variant_get(params, "(ii)", &x, &y);
        if (m == "Activate")
            self->icon_event(TrayButton::Left, x, y);
        else if (m == "SecondaryActivate")
            self->icon_event(TrayButton::Middle, x, y);
        else if (m == "ContextMenu")
            self->icon_event(TrayButton::Right, x, y);
    }

    static GVariant* on_item_property(GDBusConnection*, const char*, const char*, const char*, const char* name,
                                      GError** error, gpointer data)
    {
        auto* self = static_cast<State*>(data);
        std::string_view p = name;
        if (p == "Category")
            return g_variant_new_string("ApplicationStatus");
        if (p == "Id")
            return g_variant_new_string(self->id.c_str());
        if (p == "Title")
            return g_variant_new_string(self->tooltip.c_str());
        if (p == "Status")
            return g_variant_new_string("Active");
        if (p == "WindowId")
            return g_variant_new_int32(0);
        if (p == "IconName")
            return g_variant_new_string("");
        if (p == "IconPixmap")
            return self->icon_pixmap();
        // The tuple holds icon name, pixmaps, title and text. The tooltip goes in as the title,
        // and the pixmap list stays empty.
        if (p == "ToolTip") {
            GVariantBuilder none;
            g_variant_builder_init(&none, G_VARIANT_TYPE("a(iiay)"));
            return g_variant_new("(sa(iiay)ss)", "", &none, self->tooltip.c_str(), "");
        }
        if (p == "ItemIsMenu")
            return g_variant_new_boolean(self->item_is_menu);
        if (p == "Menu")
            return g_variant_new_object_path(k_menu_path);
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
        return nullptr;
    }

    static void on_menu_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                             GVariant* params, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* self = static_cast<State*>(data);
        std::string_view m = method;
        if (m == "GetLayout") {
            gint32 parent = 0, depth = 0;
            g_variant_get(params, "(ii^a&s)", &parent, &depth, nullptr);
            if (parent != 0 && self->index_of(parent) < 0) {
                g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                      "no menu item %d", parent);
                return;
            }
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(u@(ia{sv}av))", self->revision,
                                                                self->layout_of(parent)));
        } else if (m == "GetGroupProperties") {
            GVariantIter* ids = nullptr;
            g_variant_get(params, "(ai^a&s)", &ids, nullptr);
            GVariantBuilder out;
            g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
            gint32 id = 0;
            // Unknown ids are left out of the answer without an error, so one stale id does not
            // spoil the whole group. With three items, the ids 0, 2 and 7 give entries for 0 and
            // 2.
            while (g_variant_iter_next(ids, "i", &id)) {
                int index = id == 0 ? -1 : self->index_of(id);
                if (index >= -1)
                    g_variant_builder_add(&out, "(i@a{sv})", id, self->item_properties(index));
            }
            g_variant_iter_free(ids);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(@a(ia{sv}))",
                                                                            g_variant_builder_end(&out)));
        } else if (m == "GetProperty") {
            gint32 id = 0;
            const char* name = nullptr;
            g_variant_get(params, "(i&s)", &id, &name);
            int index = id == 0 ? -1 : self->index_of(id);
            GVariant* props = index >= -1 ? self->item_properties(index) : nullptr;
            // The lookup returns a reference of its own, so `value` survives the release of the
            // dictionary below. It is null for an unknown id as well as for a property the item
            // lacks, and both end in the same error.
            GVariant* value = props ? g_variant_lookup_value(props, name, nullptr) : nullptr;
            // Nothing has taken over the floating dictionary, so it is sunk first and then
            // released, which frees it.
            if (props)
                g_variant_unref(g_variant_ref_sink(props));
            if (!value) {
                g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                      "no property %s of item %d", name, id);
                return;
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
            g_variant_unref(value);
        } else if (m == "Event") {
            gint32 id = 0;
            const char* event = nullptr;
            g_variant_get(params, "(i&svu)", &id, &event, nullptr, nullptr);
            // Copied because `event` points into the message, whose lifetime should not matter
            // once the reply has been sent.
            std::string event_id = event;
            g_dbus_method_invocation_return_value(invocation, nullptr);
            self->menu_event(id, event_id.c_str());
        } else if (m == "EventGroup") {
            GVariantIter* events = nullptr;
            g_variant_get(params, "(a(isvu))", &events);
            // Collects the events with copied names so that the handlers run after the reply.
            // Unknown ids, the root among them, go to `errors`: with three items, events for 0, 2
            // and 9 give the errors 0 and 9 and leave one event to pass on.
            std::vector<std::pair<gint32, std::string>> chosen;
            GVariantBuilder errors;
            g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
            gint32 id = 0;
            const char* event = nullptr;
            GVariant* payload = nullptr;
            guint32 stamp = 0;
            while (g_variant_iter_next(events, "(i&svu)", &id, &event, &payload, &stamp)) {
                if (self->index_of(id) < 0)
                    g_variant_builder_add(&errors, "i", id);
                else
                    chosen.emplace_back(id, event);
                g_variant_unref(payload);
            }
            g_variant_iter_free(events);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", g_variant_builder_end(&errors)));
            for (auto& [item, name] : chosen)
                self->menu_event(item, name.c_str());
        } else if (m == "AboutToShow") {
            // No refresh is needed at opening time because set_menu() already announces changes
            // with LayoutUpdated.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
        } else if (m == "AboutToShowGroup") {
            GVariantBuilder none, errors;
            g_variant_builder_init(&none, G_VARIANT_TYPE("ai"));
            g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(aiai)", &none, &errors));
        } else {
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                                  "no method %s", method);
        }
    }

    static GVariant* on_menu_property(GDBusConnection*, const char*, const char*, const char*, const char* name,
                                      GError** error, gpointer)
    {
        std::string_view p = name;
        if (p == "Version")
            return g_variant_new_uint32(3);
        if (p == "TextDirection")
            return g_variant_new_string("ltr");
        if (p == "Status")
            return g_variant_new_string("normal");
        if (p == "IconThemePath")
            return g_variant_new_strv(nullptr, 0);
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
        return nullptr;
    }

    void ask_for_host()
    {
        g_dbus_connection_call(bus, k_watcher, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", k_watcher, "IsStatusNotifierHostRegistered"),
                               G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, cancel, on_host_answer, this);
    }

    static void on_host_answer(GObject* source, GAsyncResult* result, gpointer data)
    {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (!reply) {
            bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            g_error_free(error);
            if (cancelled)
                return; // the tray is gone: `data` must not be touched
            // A watcher without the property is taken for its host's own.
            auto* self = static_cast<State*>(data);
            self->host_registered = self->watcher_present;
            return;
        }
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        // The type is tested first because g_variant_get_boolean may only be called on a boolean;
        // anything else counts as no host.
        static_cast<State*>(data)->host_registered =
            g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
        g_variant_unref(value);
        g_variant_unref(reply);
    }

    // Both signals lead to a new question: when one host leaves, another may still be registered,
    // so the signal alone does not settle the answer.
    static void on_host_signal(GDBusConnection*, const char*, const char*, const char*, const char* signal,
                               GVariant*, gpointer data)
    {
        std::string_view s = signal;
        if (s == "StatusNotifierHostRegistered" || s == "StatusNotifierHostUnregistered")
            static_cast<State*>(data)->ask_for_host();
    }

    static void on_watcher_appeared(GDBusConnection*, const char*, const char*, gpointer data)
    {
        auto* self = static_cast<State*>(data);
        self->watcher_present = true;
        self->register_with_watcher();
        self->ask_for_host();
    }

    static void on_watcher_vanished(GDBusConnection*, const char*, gpointer data)
    {
        auto* self = static_cast<State*>(data);
        self->watcher_present = false;
        // Has to be cleared here, since a watcher that is gone cannot send the signal that would
        // correct it.
        self->host_registered = false;
    }

    static void on_bus(GObject*, GAsyncResult* result, gpointer data)
    {
        GError* error = nullptr;
        // Hands over a reference to the connection, which connected() stores and ~State releases.
        GDBusConnection* bus = g_bus_get_finish(result, &error);
        if (!bus) {
            // Cancelled means the tray is gone: `data` must not be touched.
            if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
                std::fprintf(stderr, "ZV App: no tray icon, the session bus is not reachable: %s\n", error->message);
            g_error_free(error);
            return;
        }
        static_cast<State*>(data)->connected(bus);
    }

    // Exports the objects before it claims the name and looks for the watcher, so that a host that
    // hears of the item can query it at once.
    void connected(GDBusConnection* connection)
    {
        // The shared session connection would end the whole program with SIGTERM when the bus goes away;
        // losing the bus only loses the tray icon.
        g_dbus_connection_set_exit_on_close(connection, FALSE);
        bus = connection;
        node = g_dbus_node_info_new_for_xml(k_introspection, nullptr);
        // The null third entry is the property setter, not needed because the description declares
        // the properties read-only. The tables are shared by all trays; the `this` given at
        // registration tells them apart.
        static const GDBusInterfaceVTable item_vtable{on_item_call, on_item_property, nullptr, {}};
        static const GDBusInterfaceVTable menu_vtable{on_menu_call, on_menu_property, nullptr, {}};
        item_registration = g_dbus_connection_register_object(
            bus, k_item_path, g_dbus_node_info_lookup_interface(node, k_item_interface), &item_vtable, this, nullptr,
            nullptr);
        menu_registration = g_dbus_connection_register_object(
            bus, k_menu_path, g_dbus_node_info_lookup_interface(node, k_menu_interface), &menu_vtable, this, nullptr,
            nullptr);
        name_owner = g_bus_own_name_on_connection(bus, bus_name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
                                                  nullptr, nullptr, nullptr);
        host_signals = g_dbus_connection_signal_subscribe(bus, nullptr, k_watcher, nullptr, "/StatusNotifierWatcher",
                                                          nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_host_signal, this,
                                                          nullptr);
        // A tray host that starts later (or again) gets the item too.
        watcher_watch = g_bus_watch_name_on_connection(bus, k_watcher, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                       on_watcher_appeared, on_watcher_vanished, this, nullptr);
    }
};

// Fills in the State before it starts the connection, because connected() relies on it. The call
// returns at once, and nothing appears on the bus until the main loop runs.
SniTray::SniTray(std::string id, std::string tooltip, TrayMenu menu, bool menu_on_left_click,
                 std::optional<TrayImage> image, Handlers handlers)
    : m_state(std::make_unique<State>())
{
    m_state->id = std::move(id);
    m_state->tooltip = std::move(tooltip);
    m_state->menu = std::move(menu);
    m_state->item_is_menu = menu_on_left_click;
    m_state->image = std::move(image);
    m_state->handlers = std::move(handlers);
    // In process 4242 the first tray gets "org.kde.StatusNotifierItem-4242-1" and the second ends
    // in "-2", as the counter is raised before use.
    m_state->bus_name = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" +
                        std::to_string(++g_item_counter);
    g_bus_get(G_BUS_TYPE_SESSION, m_state->cancel, State::on_bus, m_state.get());
}

// Defined here, where State is complete, because unique_ptr cannot destroy a type that the header
// only declares.
SniTray::~SniTray() = default;

const std::string& SniTray::id() const
{
    return m_state->id;
}

const std::string& SniTray::bus_name() const
{
    return m_state->bus_name;
}

// False right after construction: both flags are set from bus callbacks, which need the main loop
// to run.
bool SniTray::host_present() const
{
    return m_state->watcher_present && m_state->host_registered;
}

// Ids are positions, so a new menu gives them new meanings. The raised revision and a
// LayoutUpdated for parent 0, the root, tell the host to fetch the layout again. Before the bus is
// there the menu is just stored, and a later GetLayout delivers it.
void SniTray::set_menu(TrayMenu menu)
{
    m_state->menu = std::move(menu);
    ++m_state->revision;
    if (m_state->bus)
        g_dbus_connection_emit_signal(m_state->bus, nullptr, k_menu_path, k_menu_interface, "LayoutUpdated",
                                      g_variant_new("(ui)", m_state->revision, 0), nullptr);
}

} // namespace zv
