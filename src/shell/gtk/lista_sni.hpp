#pragma once
// A tray icon as a StatusNotifierItem on the session bus, its menu exported
// with the dbusmenu protocol. The tray host draws both; with no bus or no
// host there is simply no icon on screen, and the program runs on
// (host_present() tells which).

#include "prikazy/app_handle.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zv {

struct TrayImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

class SniTray {
public:
    struct Handlers {
        std::function<void(std::string_view item)> on_menu;
        std::function<void(const TrayIconEvent&)> on_icon;
    };

    // Connects to the session bus in the background of the main loop.
    SniTray(std::string id, std::string tooltip, TrayMenu menu, bool menu_on_left_click,
            std::optional<TrayImage> image, Handlers handlers);
    ~SniTray();
    SniTray(const SniTray&) = delete;
    SniTray& operator=(const SniTray&) = delete;

    const std::string& id() const;
    void set_menu(TrayMenu menu);
    // The name the item owns on the bus once connected.
    const std::string& bus_name() const;
    // True while a StatusNotifierWatcher is on the bus and says a host is registered.
    bool host_present() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

// The dbusmenu form of a label: an underscore marks a mnemonic there, so it is doubled.
std::string dbusmenu_label(std::string_view label);

} // namespace zv
