#pragma once
// What a command body may reach of the running shell: windows, the exit
// request, the main loop and the event emitter. The shell implements it;
// a test fake needs only the emitter, the rest answers as a shell without
// windows would. Every member is called on the main thread unless it says
// otherwise.

#include "kontext/kontext.hpp"
#include "spolecne/udalosti.hpp"
#include "spolecne/vysledek.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

class AppHandle {
public:
    virtual ~AppHandle() = default;

    // Any thread; queues to the main loop and never waits.
    virtual EventEmitter& emitter() = 0;
    // Any thread: runs `task` on the main thread at the loop's next turn. A
    // worker must not wait for it: after the loop has ended it never runs.
    virtual void run_on_main(std::function<void()> task) { task(); }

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

    // Ends the event loop; the process then ends with `code`.
    virtual void exit(int) {}

    // The process's arguments, the program path first.
    virtual std::vector<std::string> args() const { return {}; }

private:
    static Error no_windows() { return Error::from_literal(ErrorKind::NotFound, "no window"); }
};

} // namespace zv
