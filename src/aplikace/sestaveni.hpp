#pragma once
// The process's own start-up environment: the system's facilities and the
// GTK shell assembled with the program's handlers.

#include "aplikace/nastaveni.hpp"
#include "aplikace/start.hpp"
#include "shell/shell.hpp"

#include <functional>

namespace zv {

struct ProgramHandlers {
    // The program's commands behind the bridge; empty: every name is unknown.
    // `spawn_async` is the shell's asynchronous run time, alive while the loop runs.
    std::function<bool(AppHandle&, CommandCall, const AsyncSpawner& spawn_async)> commands;
    // Builds and registers the managed states in setup.
    std::function<Result<void>(AppHandle&, const AppFolders&)> register_states;
    std::function<void(const std::filesystem::path& recordings, std::uint64_t now_ms)> prune_recordings;
    std::function<bool(AppHandle&, std::string_view label)> close_requested;
    std::function<void(AppHandle&)> exiting;
};

class ProcessStartEnvironment final : public StartEnvironment {
public:
    explicit ProcessStartEnvironment(std::vector<std::string> argv, ProgramHandlers handlers);

    void wait_for_process(std::uint32_t pid, std::chrono::milliseconds limit) override;
    bool elevation_switched_off() override;
    bool is_elevated() override;
    CaptureRightsStep obtain_capture_rights(const std::vector<std::string>& args) override;
    Result<std::unique_ptr<platforma::InstanceListener>> claim_single_instance(
        const std::vector<std::string>& argv) override;
    AppContext build_context() override;
    Result<int> run_application(const AppContext& context,
                                std::unique_ptr<platforma::InstanceListener> listener) override;
    void report(std::string_view text) override;

private:
    std::vector<std::string> m_argv;
    ProgramHandlers m_handlers;
};

// Where the single-instance socket lives: the session's run-time folder, else
// the user's private temporary folder.
Result<std::filesystem::path> instance_socket_path();

} // namespace zv
