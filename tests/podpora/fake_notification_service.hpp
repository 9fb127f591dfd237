/*
 * Plays the server side of desktop notifications on the bus whose address the test gives. start
 * connects, exports the object and then claims the name; on_method appends what each Notify
 * carries to received. Both the claim and the calls arrive through the GLib main context, so the
 * loop has to be run before a test sees any of them. The callbacks hold a bare pointer to this
 * object, so it must stay at its address until stop has withdrawn them.
 */
#pragma once
// The desktop's notification service, played by the test on a session bus:
// it owns org.freedesktop.Notifications there and records what it is sent.

#include "podpora/gtk_smycka.hpp"

#include <gio/gio.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace zv::test {

class FakeNotificationService {
public:
    struct Received {
        std::string app, icon, summary, body;
    };

    bool start(const std::string& address)
    {
        GError* error = nullptr;
        // Both flags are needed: the first makes this side authenticate as the client, the second
        // introduces it to the bus daemon, without which it could own no name.
        m_bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                 | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (!m_bus) {
            g_clear_error(&error);
            return false;
        }
        // GDBus checks incoming arguments against this description before on_method runs, so the
        // Notify signature here and the format string there must change together.
        static const char* xml = R"(<node><interface name="org.freedesktop.Notifications">
            <method name="GetCapabilities"><arg type="as" direction="out"/></method>
            <method name="Notify"><arg type="s"/><arg type="u"/><arg type="s"/><arg type="s"/><arg type="s"/>
              <arg type="as"/><arg type="a{sv}"/><arg type="i"/><arg type="u" direction="out"/></method>
            </interface></node>)";
        m_info = g_dbus_node_info_new_for_xml(xml, nullptr);
        static const GDBusInterfaceVTable vtable = {on_method, nullptr, nullptr, {}};
        m_object = g_dbus_connection_register_object(m_bus, "/org/freedesktop/Notifications", m_info->interfaces[0],
                                                     &vtable, this, nullptr, nullptr);
        // Claimed after the object is registered, so a client that sees the name finds the object
        // already answering.
        m_name = g_bus_own_name_on_connection(m_bus, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
                                              on_acquired, nullptr, this, nullptr);
        // Owning a name is asynchronous: on_acquired sets m_owned only while the loop is pumped.
        // If another connection holds the name, the flag stays false and the wait runs into its
        // limit.
        return pump_until([this] { return m_owned; }, std::chrono::seconds(10));
    }

    // Each id is zeroed once released, so a test may call this early and the destructor can call
    // it again.
    void stop()
    {
        if (m_name)
            g_bus_unown_name(m_name);
        m_name = 0;
        if (m_bus && m_object)
            g_dbus_connection_unregister_object(m_bus, m_object);
        m_object = 0;
        // Blocks until messages still queued on the connection, such as replies, are written out.
        if (m_bus)
            g_dbus_connection_flush_sync(m_bus, nullptr, nullptr);
    }

    ~FakeNotificationService()
    {
        // The registrations go first, while the connection they were made on is still held.
        stop();
        if (m_info)
            g_dbus_node_info_unref(m_info);
        if (m_bus)
            g_object_unref(m_bus);
    }

    std::vector<Received> received;

private:
    static void on_acquired(GDBusConnection*, const gchar*, gpointer data)
    {
        static_cast<FakeNotificationService*>(data)->m_owned = true;
    }

    static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                          GVariant* params, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* self = static_cast<FakeNotificationService*>(data);
        if (std::string_view(method) == "GetCapabilities") {
            const gchar* caps[] = {"body", "body-markup", nullptr};
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
            return;
        }
        const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        guint32 replaces = 0;
        // The & forms lend strings owned by params, which push_back copies into std::string. The
        // three nulls skip the actions, hints and timeout.
        g_variant_get(params, "(&su&s&s&sasa{sv}i)", &app, &replaces, &icon, &summary, &body, nullptr, nullptr,
                      nullptr);
        self->received.push_back({app, icon, summary, body});
        // The id is the new count, so the first notification gets 1. One that replaces another is
        // still appended and gets a new id.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", guint32(self->received.size())));
    }

    GDBusConnection* m_bus = nullptr;
    GDBusNodeInfo* m_info = nullptr;
    guint m_object = 0;
    guint m_name = 0;
    bool m_owned = false;
};

} // namespace zv::test
