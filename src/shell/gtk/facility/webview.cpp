// The web views: one per window, filling it.

#include "kontext/nastaveni_sestaveni.hpp"
#include "shell/facility/registry.hpp"
#include "shell/gtk/facility/gtk_host.hpp"

#include <array>

namespace zv::facility {

namespace {

// A name not tested for in call() ends in the size answer there, so a command added here needs its
// own branch.
constexpr std::array<CommandEntry, 4> k_commands = {{
    {"get_all_webviews"}, {"internal_toggle_devtools"}, {"webview_position"}, {"webview_size"},
}};

class WebviewFacility final : public Facility {
public:
    explicit WebviewFacility(GtkHost& host) : m_host(host) {}
    std::string_view name() const override { return "webview"; }
    std::span<const CommandEntry> commands() const override { return k_commands; }

    // Answers the list of views first, as it concerns no single one; the other commands look up a
    // view and fail if there is none.
    void call(Call c, Reply reply) override
    {
        if (c.command == "get_all_webviews") {
            auto out = nlohmann::json::array();
            // A view and its window share one label, so the same text fills both members.
            for (auto& l : m_host.labels())
                out.push_back({{"label", l}, {"windowLabel", l}});
            return reply(ok_json(out));
        }
        // Without a label the command means the calling window's view.
        std::string label = text_arg(c.args, "label").value_or(c.window);
        WebKitWebView* view = m_host.web_view(label);
        if (!view)
            return reply(failure("no web view " + label));
        if (c.command == "internal_toggle_devtools") {
            // Refused before the settings are touched, so such a build never turns the developer
            // extras on.
            if (!ZV_DEVELOPMENT)
                return reply(failure("the developer tools are off in this build"));
            WebKitSettings* settings = webkit_web_view_get_settings(view);
            // WebKit offers the inspector only with the developer extras enabled, so this comes
            // before showing it.
            webkit_settings_set_enable_developer_extras(settings, TRUE);
            webkit_web_inspector_show(webkit_web_view_get_inspector(view));
            return reply(ok_null());
        }
        GtkAllocation a{};
        gtk_widget_get_allocation(GTK_WIDGET(view), &a);
        // GTK allocates in logical pixels and the pages expect physical ones: 800 x 600 at factor
        // 2 is answered as 1600 x 1200. The position is relative to the containing GDK window, not
        // to the screen.
        double s = gtk_widget_get_scale_factor(GTK_WIDGET(view));
        if (c.command == "webview_position")
            return reply(ok_json({{"x", static_cast<int>(a.x * s)}, {"y", static_cast<int>(a.y * s)}}));
        reply(ok_json({{"width", static_cast<int>(a.width * s)}, {"height", static_cast<int>(a.height * s)}}));
    }

private:
    GtkHost& m_host;
};

} // namespace

std::unique_ptr<Facility> make_webview_facility(GtkHost& host)
{
    return std::make_unique<WebviewFacility>(host);
}

} // namespace zv::facility
