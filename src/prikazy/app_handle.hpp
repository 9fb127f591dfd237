#pragma once
// What a command body may reach of the running shell: windows, the exit
// request, the main loop and the event emitter. The shell implements it;
// a test fake needs only the emitter, the rest answers as a shell without
// windows would. Every member is called on the main thread unless it says
// otherwise.

#include "aplikace/spravce.hpp"
#include "kontext/kontext.hpp"
#include "spolecne/emitter_relay.hpp"
#include "spolecne/udalosti.hpp"
#include "spolecne/vysledek.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

class AppHandle;

struct TrayMenuItem {
    std::string id;
    std::string label;
};
using TrayMenu = std::vector<TrayMenuItem>;

enum class TrayEventKind { Click, DoubleClick, Enter, Move, Leave };
enum class TrayButton { Left, Right, Middle };
enum class TrayButtonState { Up, Down };

struct TrayIconEvent {
    TrayEventKind kind = TrayEventKind::Click;
    TrayButton button = TrayButton::Left;
    TrayButtonState state = TrayButtonState::Up;
    int x = 0;
    int y = 0;
};

struct TrayIconConfig {
    std::string id;
    std::string tooltip;
    TrayMenu menu;
    bool menu_on_left_click = true;
    // Main thread. The chosen item's id.
    std::function<void(AppHandle&, std::string_view item)> on_menu;
    std::function<void(AppHandle&, const TrayIconEvent&)> on_icon;
};

class AppHandle {
public:
    virtual ~AppHandle() { cut_emitter_handle(); }

    // Any thread; queues to the main loop and never waits.
    virtual EventEmitter& emitter() = 0;
    // Any thread: runs `task` on the main thread at the loop's next turn. A
    // worker must not wait for it: after the loop has ended it never runs.
    virtual void run_on_main(std::function<void()> task) { task(); }

    // For threads that may outlive the handle: forwards to emitter() until the
    // handle is cut, then drops the events.
    std::shared_ptr<EventEmitter> emitter_handle()
    {
        std::lock_guard guard(m_relay_mutex);
        if (!m_relay)
            m_relay = std::make_shared<EmitterRelay>(emitter());
        return m_relay;
    }

    virtual bool has_window(std::string_view) { return false; }
    virtual std::vector<std::string> window_labels() { return {}; }
    // The page address of a window (overlays are addressed relative to `main`), empty when none.
    virtual std::string window_url(std::string_view) { return {}; }
    // Builds a window of `config` (its url relative to the pages' root), shown unless told otherwise.
    virtual Result<void> create_window(const WindowConfig&) { return no_windows(); }
    virtual Result<void> show_window(std::string_view) { return no_windows(); }
    virtual Result<void> hide_window(std::string_view) { return no_windows(); }
    virtual Result<void> unminimize_window(std::string_view) { return no_windows(); }
    virtual Result<void> focus_window(std::string_view) { return no_windows(); }
    virtual Result<void> close_window(std::string_view) { return no_windows(); }
    // Clicks on the window go to whatever lies below it while set.
    virtual Result<void> set_ignore_cursor_events(std::string_view, bool) { return no_windows(); }

    // The icon carries the application's default window icon; an error
    // "ikona aplikace" when there is none. It lives as long as the shell.
    virtual Result<void> create_tray_icon(TrayIconConfig) { return no_tray(); }
    virtual bool has_tray_icon(std::string_view) { return false; }
    virtual Result<void> set_tray_menu(std::string_view, TrayMenu) { return no_tray(); }
    // Whether a tray host shows the icons, so that a hidden window can be brought back from one.
    virtual bool tray_host_present() { return false; }

    // Ends the event loop; the process then ends with `code`.
    virtual void exit(int) {}

    // The opener facility: a folder opened in the file manager, a file shown
    // in its folder. Without a shell there is no file manager to reach.
    virtual Result<void> open_path(const std::filesystem::path&)
    {
        return Error::from_literal(ErrorKind::Unsupported, "no opener");
    }
    virtual void reveal_path(const std::filesystem::path&) {}

    // Asks for capture rights: starts this program again as an administrator
    // with `args` (Windows) or gives them to the capture helper (Linux).
    // Without a shell there is nothing to restart.
    virtual CaptureRightsStep obtain_capture_rights(const std::vector<std::string>&)
    {
        return {std::string("kod:cteni_spravce"), "no shell"};
    }

    // The process's arguments, the program path first.
    virtual std::vector<std::string> args() const { return {}; }

protected:
    // An implementation calls this first in its destructor, before its
    // emitter goes away.
    void cut_emitter_handle()
    {
        std::lock_guard guard(m_relay_mutex);
        if (m_relay)
            m_relay->cut();
    }

private:
    static Error no_tray() { return Error::from_literal(ErrorKind::Unsupported, "no tray"); }
    static Error no_windows() { return Error::from_literal(ErrorKind::NotFound, "no window"); }

    std::mutex m_relay_mutex;
    std::shared_ptr<EmitterRelay> m_relay;
};

} // namespace zv
