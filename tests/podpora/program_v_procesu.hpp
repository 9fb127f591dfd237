#pragma once
// The program as its start-up assembles it (its commands, setup, tray and
// close rule, the embedded pages) but inside the test process, so that tests
// can run script in its windows while they turn the GTK loop.

#include "aplikace/hlavni_okno.hpp"
#include "aplikace/nastaveni.hpp"
#include "aplikace/program.hpp"
#include "aplikace/sestaveni.hpp"
#include "kontext/kontext.hpp"
#include "podpora/gtk_smycka.hpp"
#include "podpora/prostredi_oken.hpp"
#include "shell/asynchronni_beh.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/shell.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {

class ProgramInProcess {
public:
    // Empty when the shell could not start; `error()` says why. `adjust`
    // changes the context first (a test's service, its trust anchors).
    explicit ProgramInProcess(const std::function<void(AppContext&)>& adjust = {})
    {
        m_context = build_app_context(embedded_web_assets());
        if (adjust)
            adjust(m_context);
        ProgramHandlers handlers = program_handlers();
        AsyncSpawner spawn = [this](std::function<void()> task) { m_async->spawn(std::move(task)); };
        ShellHooks hooks;
        hooks.command = [commands = handlers.commands, spawn](AppHandle& app, CommandCall call) {
            return commands(app, std::move(call), spawn);
        };
        hooks.setup = [handlers, this](AppHandle& app) {
            SetupSteps steps = system_setup_steps();
            steps.prune = handlers.prune_recordings;
            steps.register_states = handlers.register_states;
            auto r = setup_application(app, steps);
            m_setup_done = true;
            return r;
        };
        hooks.second_instance = [](AppHandle& app, std::vector<std::string> args, std::string cwd) {
            on_second_instance(app, args, cwd);
        };
        hooks.close_requested = [rule = handlers.close_requested, this](AppHandle& app, std::string_view label) {
            m_close_requests.emplace_back(label);
            return rule(app, label);
        };
        hooks.exiting = handlers.exiting;
        ShellOptions options;
        options.args = {"zv-app"};
        auto shell = create_shell(m_context, std::move(hooks), std::move(options));
        if (!shell) {
            m_error = shell.error().display();
            return;
        }
        m_shell = std::move(shell.value());
        if (!pump_until([this] { return m_setup_done; }))
            m_error = "setup did not run";
    }

    ~ProgramInProcess()
    {
        // The tasks still running may use the shell; they end before it goes.
        m_async.reset();
        m_shell.reset();
    }

    explicit operator bool() const { return m_shell && m_error.empty(); }
    const std::string& error() const { return m_error; }
    Shell& shell() { return *m_shell; }
    AppHandle& handle() { return m_shell->handle(); }
    // The windows the shell was asked to close, in order.
    const std::vector<std::string>& close_requests() const { return m_close_requests; }

private:
    AppContext m_context;
    std::unique_ptr<AsyncRuntime> m_async = std::make_unique<AsyncRuntime>();
    std::unique_ptr<Shell> m_shell;
    std::vector<std::string> m_close_requests;
    bool m_setup_done = false;
    std::string m_error;
};

// Evaluates the JavaScript expression `condition` in window `label` until it
// is true; false (after reporting the last answer) when `limit` passed first.
inline bool page_until(Shell& shell, std::string_view label, const std::string& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    auto end = std::chrono::steady_clock::now() + limit;
    std::string last;
    while (std::chrono::steady_clock::now() < end) {
        auto r = in_page(shell, label, "try { return !!(" + condition + "); } catch (e) { return String(e); }");
        if (r && r.value() == "true")
            return true;
        last = r ? r.value() : r.error().display();
        pump_until([] { return false; }, std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "in " << label << " never held: " << condition << " (last: " << last << ")";
    return false;
}

// Clicks the first element matching the CSS `selector` in window `label`, as the user would.
inline bool page_click(Shell& shell, std::string_view label, const std::string& selector)
{
    if (!page_until(shell, label, "document.querySelector(" + nlohmann::json(selector).dump() + ")"))
        return false;
    auto r = in_page(shell, label, "document.querySelector(" + nlohmann::json(selector).dump() + ").click(); return true;");
    return r && r.value() == "true";
}

// The program's store folder in the window test's own home.
inline std::filesystem::path store_folder()
{
    return window_test_environment().home() / ".config" / "cz.brindlemoor.app";
}

// A JSON file of the store folder; null while it is missing or not JSON (a write may be under way).
inline nlohmann::json read_store_file(const std::string& name)
{
    std::ifstream in(store_folder() / name);
    if (!in)
        return nullptr;
    auto parsed = nlohmann::json::parse(in, nullptr, false);
    return parsed.is_discarded() ? nlohmann::json() : parsed;
}

// A fresh store folder holding only the settings file `settings` (its JSON text).
inline void fresh_store(const std::string& settings)
{
    std::filesystem::remove_all(store_folder());
    std::filesystem::create_directories(store_folder());
    std::ofstream(store_folder() / "nastaveni.json") << settings;
}

// Home, the game's card and its tool, the way a user gets there; true once the tool's page shows.
inline bool open_tool(Shell& shell, const std::string& game, const std::string& tool)
{
    return page_click(shell, "main", "[data-menu=\"domu\"]")
        && page_click(shell, "main", "[data-hra-karta=\"" + game + "\"]")
        && page_click(shell, "main", "[data-rychly=\"" + tool + "\"]")
        && page_until(shell, "main", "document.querySelector('[data-pohled=\"" + tool + "\"]')");
}

// A tool page's own switch of overlay `id`, clicked until the window is there: the
// pages ignore it while they are still starting.
inline bool switch_overlay_on(ProgramInProcess& program, const std::string& id)
{
    for (int i = 0; i < 10; ++i) {
        (void)in_page(program.shell(), "main",
                      "const s = document.querySelector('[data-overlay-prepinac=\"" + id
                          + "\"] input'); if (s) { s.checked = false; s.click(); } return !!s;");
        if (pump_until([&] { return program.handle().has_window("overlay-" + id); }, std::chrono::seconds(2)))
            return true;
    }
    return false;
}

} // namespace zv::test
