#pragma once
// The shell's page facilities: whatever a page reaches as
// "plugin:<facility>|<command>" once the bridge has checked the window label
// and the permission list. One class per facility, one file each, all in one
// registry (registry.hpp).
//
// How a facility is added:
//  1. Write a class deriving from Facility in src/shell/facility/<name>.cpp
//     (facilities that need GTK/GIO go to src/shell/gtk/facility/<name>.cpp).
//     Its commands() lists every command it knows, each Answered or
//     NotSupported; the registry answers NotSupported ones itself with
//     not_supported_text, so call() only sees Answered ones.
//  2. Declare its factory `std::unique_ptr<Facility> make_<name>_facility(Host&)`
//     in registry.hpp and add the one line that registers it in
//     add_portable_facilities (registry.cpp) or, for GTK ones, in
//     add_gtk_facilities (gtk/facility/gtk_facilities.cpp).
//  3. call() runs on the GTK main thread and must not block: file, network
//     or process work goes to Host::spawn, and the worker calls the reply
//     itself. The reply may be called from any thread; the shell queues it to
//     the main loop the same way events are delivered. Every call is
//     answered exactly once, also on errors (a dropped reply leaves the
//     page's promise hanging).
//  4. The permission walk test (tests/shell/gtk/facility_walk_test.cpp) fails
//     while a permitted command has no entry in any facility's table (http and
//     updater are left out there until their factories are registered).
//  A facility of NotSupported commands only: make_table_only_facility.

#include "kontext/kontext.hpp"
#include "prikazy/dispatch.hpp"
#include "spolecne/vysledek.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {
class AppHandle;
}

namespace zv::facility {

// ok: `text` is the JSON of the result; otherwise the text the page's promise rejects with.
using Answer = CommandAnswer;
// Exactly once, from any thread.
using Reply = std::function<void(Answer)>;

struct Call {
    std::string window; // the calling window's label
    std::string command; // the command without "plugin:<facility>|"
    nlohmann::json args = nlohmann::json::object(); // always an object
};

enum class Support {
    Answered,
    NotSupported, // permitted, but this system has no such thing (macOS menus, mobile channels)
};

struct CommandEntry {
    std::string_view name;
    Support support = Support::Answered;
};

// What a facility may reach of the running shell.
class Host {
public:
    virtual ~Host() = default;
    virtual const AppContext& context() const = 0;
    // Main thread: the windows, the exit request, the file manager.
    virtual AppHandle& app() = 0;
    // Any thread: runs `task` on a worker; nobody waits for it.
    virtual void spawn(std::function<void()> task) = 0;
    // Any thread: runs `task` on the main thread at the loop's next turn;
    // dropped once the loop has ended.
    virtual void run_on_main(std::function<void()> task) = 0;
    // Any thread: an event to every window, or to the window `label` only.
    // Events of one sender arrive in the order they were sent.
    virtual void emit(std::string_view event, std::string json_payload) = 0;
    virtual void emit_to(std::string_view label, std::string_view event, std::string json_payload) = 0;
    // The window shell's own name and version, "GTK 3.24.38, WebKitGTK 2.44.0" and the like.
    virtual std::string shell_version() const { return {}; }
    // The program file an update replaces and a restart starts. The shell names
    // it once at start: after an update has replaced it, the running process
    // no longer finds its own file by its name.
    virtual Result<std::filesystem::path> program_file() const;
    // Any thread: a new copy of the program, detached from this one.
    virtual Result<void> start_program(const std::filesystem::path& program, const std::vector<std::string>& args);
};

class Facility {
public:
    virtual ~Facility() = default;
    virtual std::string_view name() const = 0;
    virtual std::span<const CommandEntry> commands() const = 0;
    // Main thread; only for commands listed as Answered.
    virtual void call(Call call, Reply reply) = 0;
};

// A facility of NotSupported commands only; `name` and `table` must outlive it.
std::unique_ptr<Facility> make_table_only_facility(std::string_view name, std::span<const CommandEntry> table);

// "The command plugin:menu|popup is not supported on this system".
std::string not_supported_text(std::string_view full_name);

// Small answers shared by the facilities.
Answer ok_json(const nlohmann::json& value);
Answer ok_null();
Answer failure(std::string text);
Answer from_result(const Result<void>& r);
// "invalid args `<key>` for command `<command>`: <what>", the bridge's wording.
Answer invalid_arg(std::string_view command, std::string_view key, std::string_view what);

// Typed reads of a call's arguments; nullopt when missing or of another type.
std::optional<std::string> text_arg(const nlohmann::json& args, std::string_view key);
std::optional<bool> bool_arg(const nlohmann::json& args, std::string_view key);
std::optional<double> number_arg(const nlohmann::json& args, std::string_view key);

} // namespace zv::facility
