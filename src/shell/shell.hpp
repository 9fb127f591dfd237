#pragma once
// The webview window shell as the program assembles it: windows from the
// context, the pages' URI scheme, the bridge, the single-instance hand-over
// and the main loop. The toolkit implementation lives in gtk/.

#include "kontext/kontext.hpp"
#include "platforma/jedina_instance.hpp"
#include "prikazy/app_handle.hpp"
#include "prikazy/dispatch.hpp"
#include "spolecne/vysledek.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zv {

struct ShellHooks {
    // The program's commands; false when the name is none of them.
    std::function<bool(AppHandle&, CommandCall)> command;
    // Once, on the main thread, when the loop is ready; an error stops the program.
    std::function<Result<void>(AppHandle&)> setup;
    // A later copy was started; it handed over its arguments and working folder.
    std::function<void(AppHandle&, std::vector<std::string> args, std::string cwd)> second_instance;
    // A window is asked to close; true keeps it (the hook decided what happens instead).
    std::function<bool(AppHandle&, std::string_view label)> close_requested;
    // The loop is about to end.
    std::function<void(AppHandle&)> exiting;
    // A page asked for a new copy of the program (after an update); unset, it is started detached.
    std::function<Result<void>(const std::filesystem::path& program, const std::vector<std::string>& args)>
        start_program;
};

struct ShellOptions {
    std::vector<std::string> args; // the program path first
    // The single-instance guard's listener, when this copy is the first.
    std::unique_ptr<platforma::InstanceListener> instance_listener;
    // The program file an update replaces and a restart starts; empty: the running program's.
    std::filesystem::path program;
};

class Shell {
public:
    virtual ~Shell() = default;
    // Runs the event loop until the program exits; answers the exit code.
    virtual int run() = 0;
    virtual AppHandle& handle() = 0;
};

// Opens the display and builds the windows of the context. An error when
// there is no display or a window cannot be made.
Result<std::unique_ptr<Shell>> create_shell(const AppContext& context, ShellHooks hooks, ShellOptions options);

} // namespace zv
