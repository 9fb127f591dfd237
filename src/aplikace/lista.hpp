#pragma once
// The tray icon with its menu, and the close rule of the window `main`:
// the program lives in the tray, so closing `main` only hides it, unless no
// tray host shows the icon to bring it back from.

#include "prikazy/app_handle.hpp"

#include <string_view>

namespace zv {

inline constexpr std::string_view k_tray_id = "zv-lista";
inline constexpr std::string_view k_tray_tooltip = "ZV App";
inline constexpr std::string_view k_overlays_toggle_event = "prepni-overlaye";

// The items `otevrit`, `overlaye` and `konec` with these labels. A label
// that a menu cannot show (invalid UTF-8, a NUL character) is an error.
Result<TrayMenu> build_tray_menu(AppHandle& app, std::string_view otevrit, std::string_view overlaye,
                                 std::string_view konec);

// The close hook: true (the window stays) for `main`, which is hidden instead
// where a tray host is present; without one the program ends.
bool close_main_rule(AppHandle& app, std::string_view label);

void tray_icon_click(AppHandle& app, const TrayIconEvent& event);
void tray_menu_event(AppHandle& app, std::string_view item);

// The icon `zv-lista` with the default labels, as setup creates it.
Result<void> create_program_tray(AppHandle& app);

} // namespace zv
