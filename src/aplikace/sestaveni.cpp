/*
 * Connects start_application to the real system and runs the shell. The process queries pass to
 * the platform layer, claim_single_instance claims the socket at instance_socket_path, and
 * run_application turns the handlers into shell hooks, creates the shell with the listener and
 * runs its loop. The asynchronous run time is made before the shell and must also end before it.
 */
#include "aplikace/sestaveni.hpp"

#include "aplikace/hlavni_okno.hpp"
#include "aplikace/spravce.hpp"
#include "platforma/proces.hpp"
#include "platforma/slozky.hpp"
#include "shell/asynchronni_beh.hpp"

#include <cstdio>
#include <cstdlib>

namespace zv {

ProcessStartEnvironment::ProcessStartEnvironment(std::vector<std::string> argv, ProgramHandlers handlers)
    : m_argv(std::move(argv)), m_handlers(std::move(handlers))
{
}

void ProcessStartEnvironment::wait_for_process(std::uint32_t pid, std::chrono::milliseconds limit)
{
    // A process that cannot be opened means no wait.
    (void)platforma::wait_for_process(pid, limit);
}

bool ProcessStartEnvironment::elevation_switched_off()
{
    return std::getenv("ZV_BEZ_SPRAVCE") != nullptr;
}

bool ProcessStartEnvironment::is_elevated()
{
    // What counts is the right to capture, so start_application asks for nothing when it is
    // already there.
    return platforma::has_capture_rights();
}

CaptureRightsStep ProcessStartEnvironment::obtain_capture_rights(const std::vector<std::string>& args)
{
    // Without `zv::` the name would find this member, which would then call itself without end.
    return zv::obtain_capture_rights(args);
}

Result<std::filesystem::path> instance_socket_path()
{
    std::string name = std::string(k_bundle_identifier) + ".instance";
    if (auto run = platforma::runtime_folder())
        return *run / name;
    auto temp = platforma::private_temp_folder();
    if (!temp)
        return temp.error();
    return temp.value() / name;
}

Result<std::unique_ptr<platforma::InstanceListener>> ProcessStartEnvironment::claim_single_instance(
    const std::vector<std::string>& argv)
{
    auto path = instance_socket_path();
    if (!path)
        return path.error();
    // The arguments and the working folder are what a later copy hands to the first one.
    auto claim = platforma::claim_single_instance(path.value(), {argv, platforma::current_working_folder()});
    if (!claim)
        return claim.error();
    // A later copy has an empty listener here, which start_application takes as the sign to end.
    return std::move(claim.value().listener);
}

AppContext ProcessStartEnvironment::build_context()
{
    return build_app_context(embedded_web_assets());
}

Result<int> ProcessStartEnvironment::run_application(const AppContext& context,
                                                     std::unique_ptr<platforma::InstanceListener> listener)
{
    auto async = std::make_unique<AsyncRuntime>();
    // The lambda holds a plain pointer, so it must not be called after async.reset() below.
    AsyncSpawner spawn_async = [runtime = async.get()](std::function<void()> task) { runtime->spawn(std::move(task)); };
    ShellHooks hooks;
    if (m_handlers.commands) {
        hooks.command = [commands = m_handlers.commands, spawn_async](AppHandle& app, CommandCall call) {
            return commands(app, std::move(call), spawn_async);
        };
    }
    auto handlers = m_handlers;
    hooks.setup = [handlers](AppHandle& app) {
        SetupSteps steps = system_setup_steps();
        steps.prune = handlers.prune_recordings;
        steps.register_states = handlers.register_states;
        return setup_application(app, steps);
    };
    hooks.second_instance = [](AppHandle& app, std::vector<std::string> args, std::string cwd) {
        on_second_instance(app, args, cwd);
    };
    hooks.close_requested = m_handlers.close_requested;
    hooks.exiting = m_handlers.exiting;

    ShellOptions options;
    options.args = m_argv;
    options.instance_listener = std::move(listener);
    auto shell = create_shell(context, std::move(hooks), std::move(options));
    if (!shell)
        return shell.error();
    // `async` is declared before `shell`, so leaving it to the destructors would destroy the shell
    // first; hence the explicit reset after the loop.
    int code = shell.value()->run();
    // The tasks still running may use the shell; they end before it goes.
    async.reset();
    return code;
}

void ProcessStartEnvironment::report(std::string_view text)
{
    // A string_view need not end in NUL, so the length is passed with the text.
    std::fprintf(stderr, "ZV App: %.*s\n", static_cast<int>(text.size()), text.data());
}

} // namespace zv
