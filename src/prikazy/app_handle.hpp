#pragma once
// What a command body may reach of the running shell: windows, the exit
// request, the main loop and the event emitter. The shell implements it;
// tests use a fake. Every member is called on the main thread unless it says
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
    // Any thread: runs `task` on the main thread at the loop's next turn.
    virtual void run_on_main(std::function<void()> task) = 0;

    virtual bool has_window(std::string_view label) = 0;
    virtual std::vector<std::string> window_labels() = 0;
    // The page address of a window (for pages built relative to `main`), empty when none.
    virtual std::string window_url(std::string_view label) = 0;
    // Builds a window of `config` (its url relative to the pages' root) and shows it unless told not to.
    virtual Result<void> create_window(const WindowConfig& config) = 0;
    virtual Result<void> show_window(std::string_view label) = 0;
    virtual Result<void> hide_window(std::string_view label) = 0;
    virtual Result<void> unminimize_window(std::string_view label) = 0;
    virtual Result<void> focus_window(std::string_view label) = 0;
    virtual Result<void> close_window(std::string_view label) = 0;

    // Ends the event loop; the process then ends with `code`.
    virtual void exit(int code) = 0;

    // The process's arguments, the program path first.
    virtual const std::vector<std::string>& args() const = 0;
    virtual const AppContext& context() const = 0;
};

} // namespace zv
