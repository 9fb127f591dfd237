#pragma once
// The single command handler behind the shell's bridge. It runs without a
// window: the shell hands it the call, the states and the application handle.

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

class AppHandle;
class StateRegistry;

// ok: `text` is the JSON of the result; otherwise it is the rejection text.
struct CommandAnswer {
    bool ok = false;
    std::string text;
};

struct CommandCall {
    std::string name;
    // nullopt when the page sent raw bytes instead of a JSON object.
    std::optional<nlohmann::json> args;
    // JSON pointers of the keys the page's text held more than once (the strict
    // reader's report); `args` keeps the later value of each.
    std::vector<std::string> repeated_keys;
    // The label of the calling window.
    std::string window;
    // Called exactly once, on whatever thread the body finishes.
    std::function<void(CommandAnswer)> answer;
};

// Runs a task on the asynchronous run time; nobody waits for it.
using AsyncSpawner = std::function<void(std::function<void()>)>;

struct DispatchEnvironment {
    StateRegistry& states;
    AppHandle& app;
    AsyncSpawner spawn_async;
};

// True when `call.name` is one of the program's commands: the call then belongs
// to the command and is answered now or later. False otherwise, with the call
// left unanswered; the shell then rejects it with "Command <name> not found".
bool dispatch_command(DispatchEnvironment& env, CommandCall call);

// The shell's rejection of a name that dispatch_command did not handle.
std::string command_not_found_text(std::string_view name);

// The names dispatch_command handles, in the order of its table.
std::span<const std::string_view> command_names();

} // namespace zv
