// Desktop notifications through the notification service on the session bus
// (org.freedesktop.Notifications). The desktop asks nobody's permission: it
// is granted exactly when a service answers.

#include "shell/facility/registry.hpp"
#include "shell/gtk/facility/gtk_host.hpp"

#include <array>
#include <memory>

namespace zv::facility {

namespace {

// Serves both as the bus name and as the interface name in the calls below.
constexpr const char* k_service = "org.freedesktop.Notifications";
constexpr const char* k_path = "/org/freedesktop/Notifications";
// Limits each D-Bus call; a service that stays silent this long counts as not answering.
constexpr int k_timeout_ms = 5000;

constexpr std::array<CommandEntry, 17> k_commands = {{
    {"batch", Support::NotSupported}, {"cancel", Support::NotSupported},
    {"check_permissions"}, {"create_channel", Support::NotSupported},
    {"delete_channel", Support::NotSupported}, {"get_active", Support::NotSupported},
    {"get_pending", Support::NotSupported}, {"is_permission_granted"},
    {"list_channels", Support::NotSupported}, {"notify"}, {"permission_state"},
    {"register_action_types", Support::NotSupported}, {"register_listener", Support::NotSupported},
    {"remove_active", Support::NotSupported}, {"remove_listener", Support::NotSupported},
    {"request_permission"}, {"show"},
}};

// The text for each failed or impossible call. The error may be null, as when there is no session
// bus at all, and then only the service name is given.
std::string no_service(const GError* error)
{
    return std::string("no desktop notification service answers on the session bus (") + k_service
           + (error ? std::string("): ") + error->message : std::string(")"));
}

// What the service has said about itself. It is filled by the first successful GetCapabilities
// answer and then reused for sending; markup means nothing until known is true.
struct Capabilities {
    bool known = false;
    bool markup = false;
};

// One request on its way through the asynchronous calls. It is released to GLib as the callback's
// data and taken back into a unique_ptr there, so exactly one side owns it at a time and each path
// answers the reply once.
struct Pending {
    Reply reply;
    std::string command;
    std::string title, body, icon;
    // Shared with the facility: a call may end after the facility is gone.
    std::shared_ptr<Capabilities> caps;
    // Keeps the connection alive until the request is finished, whatever the host does with its
    // own reference.
    GDBusConnection* bus = nullptr; // a reference of its own

    ~Pending()
    {
        if (bus)
            g_object_unref(bus);
    }
};

// Last step of a sent notification. The answer holds the notification's id, which is dropped, as
// nothing here refers to a notification again.
void on_notified(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Pending> p(static_cast<Pending*>(data));
    GError* error = nullptr;
    GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (!answer) {
        p->reply(failure(no_service(error)));
        g_clear_error(&error);
        return;
    }
    g_variant_unref(answer);
    p->reply(ok_null());
}

// Sends the notification of p and passes its ownership to on_notified(). The capabilities must be
// known by now, because they decide how the body is written.
void send(std::unique_ptr<Pending> p)
{
    std::string body = p->body;
    // A service that reads markup would take tags and entities of outside text as its own.
    if (p->caps->markup) {
        // With markup on, "a < b" is sent as "a &lt; b" and shown as typed. Without markup the
        // escaped form would itself be visible, hence the condition. Only the body is treated so,
        // as the capability speaks of the body alone.
        gchar* escaped = g_markup_escape_text(body.c_str(), -1);
        body = escaped;
        g_free(escaped);
    }
    GVariantBuilder actions, hints;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    // The 0 means that no earlier notification is replaced, and -1 leaves the display time to the
    // service. g_variant_new consumes both builders, so they need no clearing.
    GVariant* args = g_variant_new("(susssasa{sv}i)", "ZV App", 0u, p->icon.c_str(), p->title.c_str(), body.c_str(),
                                   &actions, &hints, -1);
    // Read out beforehand: p.release() stands in the same argument list, whose order of evaluation
    // is unspecified, and p is empty after it.
    GDBusConnection* bus = p->bus;
    g_dbus_connection_call(bus, k_service, k_path, k_service, "Notify", args, G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, k_timeout_ms, nullptr, on_notified, p.release());
}

// Continues a request once the service has told its capabilities or failed to answer. A send goes
// on to send(); a permission question is settled by the answer's mere existence.
void on_capabilities(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Pending> p(static_cast<Pending*>(data));
    GError* error = nullptr;
    GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (!answer) {
        std::string text = no_service(error);
        g_clear_error(&error);
        // No service is an error for a send, but a proper answer for a permission question: false
        // for is_permission_granted, "denied" for the others. The known flag is left alone, so a
        // later send can ask again.
        if (p->command == "notify" || p->command == "show")
            p->reply(failure(text));
        else
            p->reply(p->command == "is_permission_granted" ? ok_json(false) : ok_json("denied"));
        return;
    }
    GVariantIter* iter = nullptr;
    const gchar* cap = nullptr;
    bool markup = false;
    g_variant_get(answer, "(as)", &iter);
    // "&s" lends the strings from the answer without copying, so they must be compared before the
    // answer is released.
    while (g_variant_iter_next(iter, "&s", &cap))
        markup = markup || std::string_view(cap) == "body-markup";
    g_variant_iter_free(iter);
    g_variant_unref(answer);
    p->caps->known = true;
    p->caps->markup = markup;
    if (p->command == "notify" || p->command == "show")
        return send(std::move(p));
    p->reply(p->command == "is_permission_granted" ? ok_json(true) : ok_json("granted"));
}

class NotificationFacility final : public Facility {
public:
    explicit NotificationFacility(GtkHost& host) : m_host(host) {}
    std::string_view name() const override { return "notification"; }
    std::span<const CommandEntry> commands() const override { return k_commands; }

    void call(Call c, Reply reply) override
    {
        GDBusConnection* bus = m_host.session_bus();
        bool sending = c.command == "notify" || c.command == "show";
        if (!bus) {
            if (sending)
                return reply(failure(no_service(nullptr)));
            return reply(c.command == "is_permission_granted" ? ok_json(false) : ok_json("denied"));
        }
        auto p = std::make_unique<Pending>();
        // From here on the reply belongs to p, so later errors in this method must answer through
        // p->reply.
        p->reply = std::move(reply);
        p->command = c.command;
        p->caps = m_caps;
        p->bus = G_DBUS_CONNECTION(g_object_ref(bus));
        if (sending) {
            // {"options": {...}} or the members at the top.
            const nlohmann::json& o = c.args.contains("options") && c.args["options"].is_object() ? c.args["options"]
                                                                                                  : c.args;
            auto title = text_arg(o, "title");
            if (!title)
                return p->reply(invalid_arg(c.command, "title", "expected a text"));
            p->title = *title;
            p->body = text_arg(o, "body").value_or("");
            p->icon = text_arg(o, "icon").value_or("");
            // Only a send may take the short way. Permission questions ask the service each time,
            // because it may have stopped since the last answer.
            if (m_caps->known)
                return send(std::move(p));
        }
        // Asking for the service's capabilities also says whether one answers.
        g_dbus_connection_call(bus, k_service, k_path, k_service, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
                               G_DBUS_CALL_FLAGS_NONE, k_timeout_ms, nullptr, on_capabilities, p.release());
    }

private:
    GtkHost& m_host;
    // Shared by the requests in progress, so what one of them learns serves the next send.
    std::shared_ptr<Capabilities> m_caps = std::make_shared<Capabilities>();
};

} // namespace

std::unique_ptr<Facility> make_notification_facility(GtkHost& host)
{
    return std::make_unique<NotificationFacility>(host);
}

} // namespace zv::facility
