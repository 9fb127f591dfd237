// The calling window (or the one named by "label") for the pages: geometry
// in physical pixels as the pages' window module expects, the monitors, and
// the window commands. GTK works in logical pixels; the factor between them
// is the window's scale factor.

#include "prikazy/app_handle.hpp"
#include "shell/facility/registry.hpp"
#include "shell/gtk/facility/gtk_host.hpp"

#include <gdk/gdkx.h>

#include <array>
#include <cmath>

namespace zv::facility {

namespace {

// Each name without NotSupported has its branch in WindowFacility::call(); a name added here alone
// would get the "not found" reply at its end.
constexpr std::array<CommandEntry, 42> k_commands = {{
    {"activity_name", Support::NotSupported}, {"available_monitors"}, {"close"}, {"current_monitor"},
    {"cursor_position"}, {"get_all_windows"}, {"hide"}, {"inner_position"}, {"inner_size"},
    {"internal_toggle_maximize"}, {"is_always_on_top"}, {"is_closable"}, {"is_decorated"}, {"is_enabled"},
    {"is_focused"}, {"is_fullscreen"}, {"is_maximizable"}, {"is_maximized"}, {"is_minimizable"},
    {"is_minimized"}, {"is_resizable"}, {"is_visible"}, {"maximize"}, {"minimize"}, {"monitor_from_point"},
    {"outer_position"}, {"outer_size"}, {"primary_monitor"}, {"scale_factor"},
    {"scene_identifier", Support::NotSupported}, {"set_focus"}, {"set_ignore_cursor_events"}, {"set_position"},
    {"set_size"}, {"show"}, {"start_dragging"}, {"start_resize_dragging"}, {"theme"}, {"title"},
    {"toggle_maximize"}, {"unmaximize"}, {"unminimize"},
}};

using nlohmann::json;

// Rounds to whole pixels, halves away from zero, so the pages get integers even though the
// products are doubles.
json point(double x, double y)
{
    return json{{"x", std::lround(x)}, {"y", std::lround(y)}};
}

json size(double w, double h)
{
    return json{{"width", std::lround(w)}, {"height", std::lround(h)}};
}

// Describes a monitor in physical pixels, using its own scale factor: a logical width of 1920 at
// factor 2 becomes 3840. No monitor gives JSON null, so callers may pass on a null pointer
// unchecked.
json monitor_json(GdkMonitor* m)
{
    if (!m)
        return nullptr;
    GdkRectangle geometry{}, work{};
    gdk_monitor_get_geometry(m, &geometry);
    // The work area is the part of the monitor left over by panels and docks.
    gdk_monitor_get_workarea(m, &work);
    double s = gdk_monitor_get_scale_factor(m);
    const char* model = gdk_monitor_get_model(m);
    // The model name may be missing, and a null char pointer cannot be made into a JSON string.
    return json{{"name", model ? json(model) : json(nullptr)},
                {"position", point(geometry.x * s, geometry.y * s)},
                {"size", size(geometry.width * s, geometry.height * s)},
                {"workArea", {{"position", point(work.x * s, work.y * s)}, {"size", size(work.width * s, work.height * s)}}},
                {"scaleFactor", s}};
}

// Asks the window's own display, since one GTK build can run on either backend.
bool on_x11(GtkWindow* w)
{
    return GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(w)));
}

Answer wayland_limit(std::string_view what)
{
    return failure(std::string(what) + " is not possible on Wayland: the compositor alone places windows");
}

// {"Logical": {..}}, {"Physical": {..}} or a plain object (logical).
std::optional<std::pair<const json*, bool>> tagged(const json& args)
{
    // The result points into args and must not outlive it. The flag is true for physical values; a
    // missing or non-object "value" gives nullopt. Whether the members are there is left to the
    // caller.
    auto v = args.find("value");
    if (v == args.end() || !v->is_object())
        return std::nullopt;
    if (auto l = v->find("Logical"); l != v->end() && l->is_object())
        return std::pair{&*l, false};
    if (auto p = v->find("Physical"); p != v->end() && p->is_object())
        return std::pair{&*p, true};
    return std::pair{&*v, false};
}

// A window that is not realized has no GdkWindow yet and counts as having no state flags.
GdkWindowState gdk_state(GtkWindow* w)
{
    GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w));
    return g ? gdk_window_get_state(g) : GdkWindowState(0);
}

// Maps a direction to the edge or corner that is dragged. Names must match exactly, so "southeast"
// gives nullopt.
std::optional<GdkWindowEdge> edge(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, GdkWindowEdge>, 8> table = {{
        {"North", GDK_WINDOW_EDGE_NORTH}, {"South", GDK_WINDOW_EDGE_SOUTH}, {"East", GDK_WINDOW_EDGE_EAST},
        {"West", GDK_WINDOW_EDGE_WEST}, {"NorthEast", GDK_WINDOW_EDGE_NORTH_EAST},
        {"NorthWest", GDK_WINDOW_EDGE_NORTH_WEST}, {"SouthEast", GDK_WINDOW_EDGE_SOUTH_EAST},
        {"SouthWest", GDK_WINDOW_EDGE_SOUTH_WEST},
    }};
    for (auto& [n, e] : table) {
        if (n == name)
            return e;
    }
    return std::nullopt;
}

// The pointer where it is now, in logical root coordinates.
std::pair<gint, gint> pointer_position(GtkWindow* w)
{
    // Without a seat or pointer the position stays at 0, 0.
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(w)));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    gint x = 0, y = 0;
    if (pointer)
        gdk_device_get_position(pointer, nullptr, &x, &y);
    return {x, y};
}

class WindowFacility final : public Facility {
public:
    explicit WindowFacility(GtkHost& host) : m_host(host) {}
    std::string_view name() const override { return "window"; }
    std::span<const CommandEntry> commands() const override { return k_commands; }

    // Works in three stages: commands that need no window, then the lookup of the window, then a
    // chain of branches by name. Each branch answers the reply once and returns.
    void call(Call c, Reply reply) override
    {
        const std::string& n = c.command;
        std::string label = text_arg(c.args, "label").value_or(c.window);
        AppHandle& app = m_host.app();
        if (n == "get_all_windows")
            return reply(ok_json(m_host.labels()));
        // Answered before the window is looked up, so an unknown label does not make them fail.
        if (n == "available_monitors" || n == "primary_monitor" || n == "monitor_from_point")
            return reply(monitors(n, c.args));

        GtkWindow* w = m_host.gtk_window(label);
        if (!w)
            return reply(failure("no window " + label));
        // The factor for the window's coordinates below: multiplied when answering, divided by
        // when taking physical values.
        const double s = gtk_widget_get_scale_factor(GTK_WIDGET(w));
        // Null until the window is realized; the geometry branches below test it and fall back on
        // what GTK itself knows.
        GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w));
        auto state = gdk_state(w);

        // These four go through the program's AppHandle by label, not straight to GTK, and its
        // result becomes the answer.
        if (n == "show")
            return reply(from_result(app.show_window(label)));
        if (n == "hide")
            return reply(from_result(app.hide_window(label)));
        if (n == "unminimize")
            return reply(from_result(app.unminimize_window(label)));
        if (n == "set_focus")
            return reply(from_result(app.focus_window(label)));
        if (n == "close") {
            // Closing may destroy the calling window: answer first, close at the next turn.
            reply(ok_null());
            // The label is copied because this call's variables are gone by then; app is held by
            // reference and must still exist at that turn.
            m_host.run_on_main([&app, label] { (void)app.close_window(label); });
            return;
        }
        if (n == "minimize") {
            gtk_window_iconify(w);
            return reply(ok_null());
        }
        if (n == "maximize" || n == "unmaximize" || n == "toggle_maximize" || n == "internal_toggle_maximize") {
            // Both toggles depend on the present state: on a maximized window "toggle_maximize"
            // gives false and restores it, while "maximize" gives true whatever the state.
            bool to_max = n == "maximize" || (n != "unmaximize" && !gtk_window_is_maximized(w));
            to_max ? gtk_window_maximize(w) : gtk_window_unmaximize(w);
            return reply(ok_null());
        }
        if (n == "set_ignore_cursor_events") {
            auto v = bool_arg(c.args, "value");
            if (!v)
                return reply(invalid_arg(n, "value", "expected a boolean"));
            return reply(from_result(app.set_ignore_cursor_events(label, *v)));
        }
        if (n == "start_dragging") {
            // GTK wants the pointer's root position in logical pixels, so it is not scaled here.
            // Button 1 is the one whose release ends the drag.
            auto [x, y] = pointer_position(w);
            gtk_window_begin_move_drag(w, 1, x, y, GDK_CURRENT_TIME);
            return reply(ok_null());
        }
        if (n == "start_resize_dragging") {
            auto e = edge(text_arg(c.args, "value").value_or(""));
            if (!e)
                return reply(invalid_arg(n, "value", "expected a direction such as SouthEast"));
            auto [x, y] = pointer_position(w);
            gtk_window_begin_resize_drag(w, *e, 1, x, y, GDK_CURRENT_TIME);
            return reply(ok_null());
        }
        if (n == "set_position" || n == "set_size") {
            auto v = tagged(c.args);
            const char* a = n == "set_position" ? "x" : "width";
            const char* b = n == "set_position" ? "y" : "height";
            // Presence is tested before each access, because operator[] on a const JSON object
            // must not be given a missing key.
            if (!v || !v->first->contains(a) || !(*v->first)[a].is_number() || !v->first->contains(b)
                || !(*v->first)[b].is_number())
                return reply(invalid_arg(n, "value", std::string("expected {") + a + ", " + b + "}"));
            // Only physical values are divided. At factor 2 a physical width of 1601 gives 800.5
            // and rounds to 801; a logical 800 stays 800.
            double f = v->second ? s : 1.0;
            int x = static_cast<int>(std::lround((*v->first)[a].get<double>() / f));
            int y = static_cast<int>(std::lround((*v->first)[b].get<double>() / f));
            if (n == "set_position") {
                // Only moving needs X11; a resize is passed to GTK on Wayland too.
                if (!on_x11(w))
                    return reply(wayland_limit("Moving a window"));
                gtk_window_move(w, x, y);
            } else {
                // Tested after the division, so a physical width of 1 at factor 3 rounds to 0 and
                // is refused.
                if (x < 1 || y < 1)
                    return reply(invalid_arg(n, "value", "a size must be at least 1 x 1"));
                gtk_window_resize(w, x, y);
            }
            return reply(ok_null());
        }
        if (n == "inner_position" || n == "outer_position") {
            if (!on_x11(w))
                return reply(wayland_limit("Reading a window's position"));
            gint x = 0, y = 0;
            // The inner position is the origin of the GDK window, the outer one the corner of the
            // frame the window manager draws around it. Before realization both names give the
            // position GTK holds.
            if (g && n == "inner_position") {
                gdk_window_get_origin(g, &x, &y);
            } else if (g) {
                GdkRectangle frame{};
                gdk_window_get_frame_extents(g, &frame);
                x = frame.x;
                y = frame.y;
            } else {
                gtk_window_get_position(w, &x, &y);
            }
            return reply(ok_json(point(x * s, y * s)));
        }
        if (n == "inner_size" || n == "outer_size") {
            gint width = 0, height = 0;
            gtk_window_get_size(w, &width, &height);
            // The frame adds the decorations to the size. While the window is not realized, the
            // outer size equals the inner one.
            if (g && n == "outer_size") {
                GdkRectangle frame{};
                gdk_window_get_frame_extents(g, &frame);
                width = frame.width;
                height = frame.height;
            }
            return reply(ok_json(size(width * s, height * s)));
        }
        if (n == "scale_factor")
            return reply(ok_json(s));
        if (n == "current_monitor") {
            GdkDisplay* d = gtk_widget_get_display(GTK_WIDGET(w));
            // A window not yet realized is on no monitor, so the primary one stands in; if the
            // display names none, the answer is null.
            return reply(ok_json(monitor_json(g ? gdk_display_get_monitor_at_window(d, g)
                                                : gdk_display_get_primary_monitor(d))));
        }
        if (n == "cursor_position") {
            if (!on_x11(w))
                return reply(wayland_limit("Reading the pointer outside the window"));
            auto [x, y] = pointer_position(w);
            return reply(ok_json(point(x * s, y * s)));
        }
        if (n == "title") {
            // A window without a title gives a null pointer, answered as an empty text.
            const char* t = gtk_window_get_title(w);
            return reply(ok_json(t ? t : ""));
        }
        if (n == "theme")
            return reply(ok_json(theme()));
        // This is the widget's own shown flag, which minimizing does not clear; is_minimized reads
        // the window state for that.
        if (n == "is_visible")
            return reply(ok_json(static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w)))));
        if (n == "is_focused")
            return reply(ok_json(static_cast<bool>(gtk_window_is_active(w))));
        if (n == "is_minimized")
            return reply(ok_json((state & GDK_WINDOW_STATE_ICONIFIED) != 0));
        if (n == "is_maximized")
            return reply(ok_json(static_cast<bool>(gtk_window_is_maximized(w))));
        if (n == "is_fullscreen")
            return reply(ok_json((state & GDK_WINDOW_STATE_FULLSCREEN) != 0));
        if (n == "is_always_on_top")
            return reply(ok_json((state & GDK_WINDOW_STATE_ABOVE) != 0));
        if (n == "is_decorated")
            return reply(ok_json(static_cast<bool>(gtk_window_get_decorated(w))));
        // Both names read the same flag, so a window of fixed size also counts as not maximizable.
        if (n == "is_resizable" || n == "is_maximizable")
            return reply(ok_json(static_cast<bool>(gtk_window_get_resizable(w))));
        if (n == "is_closable")
            return reply(ok_json(static_cast<bool>(gtk_window_get_deletable(w))));
        // A constant answer for each existing window; no state is consulted.
        if (n == "is_minimizable")
            return reply(ok_json(true));
        if (n == "is_enabled")
            return reply(ok_json(static_cast<bool>(gtk_widget_get_sensitive(GTK_WIDGET(w)))));
        reply(failure("Command plugin:window|" + n + " not found"));
    }

private:
    // Answers the three monitor commands from the default display. monitor_from_point searches the
    // same list that available_monitors returns.
    Answer monitors(const std::string& n, const json& args)
    {
        GdkDisplay* d = gdk_display_get_default();
        if (!d)
            return failure("no display");
        if (n == "primary_monitor") {
            GdkMonitor* m = gdk_display_get_primary_monitor(d);
            // A display may name no primary monitor; the first one then takes its place, and with
            // no monitors at all the answer is null.
            return ok_json(monitor_json(m ? m : gdk_display_get_monitor(d, 0)));
        }
        json all = json::array();
        for (int i = 0; i < gdk_display_get_n_monitors(d); ++i)
            all.push_back(monitor_json(gdk_display_get_monitor(d, i)));
        if (n == "available_monitors")
            return ok_json(all);
        auto x = number_arg(args, "x");
        auto y = number_arg(args, "y");
        if (!x || !y)
            return invalid_arg(n, "x", "expected the numbers x and y");
        // The list is already in physical pixels, so x and y are compared unscaled and must be
        // physical too.
        for (auto& m : all) {
            double left = m["position"]["x"].get<double>(), top = m["position"]["y"].get<double>();
            // The left and top edges belong to a monitor, the right and bottom ones do not. With
            // two 1920 wide monitors side by side, x = 1920 lies on the second alone.
            if (*x >= left && *y >= top && *x < left + m["size"]["width"].get<double>()
                && *y < top + m["size"]["height"].get<double>())
                return ok_json(m);
        }
        // A point outside all monitors is no error; the answer is null.
        return ok_null();
    }

    // Answers "dark" when the application prefers a dark theme or the theme's name ends in a dark
    // suffix, as "Adwaita-dark" does, and otherwise "light", also when there are no settings.
    static std::string theme()
    {
        GtkSettings* settings = gtk_settings_get_default();
        gboolean dark = FALSE;
        gchar* name = nullptr;
        if (settings)
            g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &name, nullptr);
        std::string theme_name = name ? name : "";
        // g_object_get returned a copy of the name that belongs to this method; g_free accepts
        // null, so the case without settings needs no test.
        g_free(name);
        return dark || theme_name.ends_with("-dark") || theme_name.ends_with(":dark") ? "dark" : "light";
    }

    // Held by reference, so the host must outlive the facility.
    GtkHost& m_host;
};

} // namespace

std::unique_ptr<Facility> make_window_facility(GtkHost& host)
{
    return std::make_unique<WindowFacility>(host);
}

} // namespace zv::facility
