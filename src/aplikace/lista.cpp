/*
 * Builds the tray icon with its menu and turns its events into actions on the program.
 * create_program_tray makes the menu with build_tray_menu and installs callbacks that pass to
 * tray_menu_event and tray_icon_click; these show `main`, emit the overlay toggle or end the
 * program. close_main_rule asks for the tray host each time before it hides `main`.
 */
#include "aplikace/lista.hpp"

#include "aplikace/hlavni_okno.hpp"
#include "spolecne/utf8.hpp"

namespace zv {

Result<TrayMenu> build_tray_menu(AppHandle&, std::string_view otevrit, std::string_view overlaye,
                                 std::string_view konec)
{
    TrayMenu menu;
    // This order is the order in the menu, and the ids are the ones tray_menu_event compares with.
    for (auto [id, label] : {std::pair<std::string_view, std::string_view>{"otevrit", otevrit},
                             {"overlaye", overlaye},
                             {"konec", konec}}) {
        // The first bad label ends the build, and the error names the id because the label itself
        // may not be printable.
        if (!is_valid_utf8(label) || label.find('\0') != std::string_view::npos)
            return Error::from_literal(ErrorKind::InvalidInput,
                                       "the label of the menu item " + std::string(id) + " is not showable text");
        menu.push_back({std::string(id), std::string(label)});
    }
    return menu;
}

bool close_main_rule(AppHandle& app, std::string_view label)
{
    if (label != "main")
        return false;
    // A hidden window with no tray icon on screen could only be reached by a second start.
    if (app.tray_host_present())
        (void)app.hide_window(label);
    else
        app.exit(0);
    return true;
}

void tray_icon_click(AppHandle& app, const TrayIconEvent& event)
{
    // Only the release counts, so a press and release of the left button open the window once.
    if (event.kind == TrayEventKind::Click && event.button == TrayButton::Left &&
        event.state == TrayButtonState::Up)
        show_main_window(app);
}

void tray_menu_event(AppHandle& app, std::string_view item)
{
    if (item == "otevrit")
        show_main_window(app);
    else if (item == "overlaye")
        app.emitter().emit(k_overlays_toggle_event, "null");
    else if (item == "konec")
        app.exit(0);
}

Result<void> create_program_tray(AppHandle& app)
{
    auto menu = build_tray_menu(app, "Otevřít ZV App", "Overlaye zap/vyp", "Ukončit");
    if (!menu)
        return menu.error();
    TrayIconConfig config;
    config.id = k_tray_id;
    config.tooltip = k_tray_tooltip;
    config.menu = std::move(menu.value());
    // A left click is left to tray_icon_click, which opens the window instead of the menu.
    config.menu_on_left_click = false;
    config.on_menu = [](AppHandle& a, std::string_view item) { tray_menu_event(a, item); };
    config.on_icon = [](AppHandle& a, const TrayIconEvent& e) { tray_icon_click(a, e); };
    return app.create_tray_icon(std::move(config));
}

} // namespace zv
