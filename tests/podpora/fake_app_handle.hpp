/*
 * Plays the application for tests through public members: a test fills in windows or canned
 * answers, runs the code, then reads what was left behind. Window calls other than creation go
 * through act, which logs the request and then changes the stored FakeWindow. Trays, opened paths
 * and relaunches have their own containers. Nothing here locks, so calls must not overlap between
 * threads.
 */
#pragma once
// An application handle without windows on screen: it keeps the window list,
// records what was asked of it and runs main-thread tasks at once.

#include "podpora/recording_emitter.hpp"
#include "prikazy/app_handle.hpp"

#include <algorithm>
#include <map>

namespace zv::test {

class FakeAppHandle : public AppHandle {
public:
    struct FakeWindow {
        WindowConfig config;
        bool visible = true;
        bool minimized = false;
        bool focused = false;
    };

    RecordingEmitter events;
    // The transparent comparator allows lookup by string_view without building a string. The map
    // also keeps labels sorted, so window_labels returns them in that order and not in order of
    // creation.
    std::map<std::string, FakeWindow, std::less<>> windows;
    std::vector<std::string> requests; // "show main", "hide main", ...
    // Stays empty until exit is called, which only stores the code and lets the test go on.
    std::optional<int> exit_code;
    std::map<std::string, TrayIconConfig, std::less<>> trays;
    std::vector<std::string> argv{"zv-app"};
    EventEmitter& emitter() override { return events; }
    // The task has finished when this returns, on the caller's own thread, so tests need no event
    // loop.
    void run_on_main(std::function<void()> task) override { task(); }
    bool has_window(std::string_view label) override { return windows.find(label) != windows.end(); }
    std::vector<std::string> window_labels() override
    {
        std::vector<std::string> out;
        for (auto& [k, v] : windows)
            out.push_back(k);
        return out;
    }
    std::string window_url(std::string_view label) override
    {
        auto it = windows.find(label);
        return it == windows.end() ? std::string() : "zv://localhost/" + it->second.config.url;
    }
    Result<void> create_window(const WindowConfig& config) override
    {
        requests.push_back("create " + config.label);
        // Creating a label that exists replaces its window, so minimized and focused go back to
        // false while visible follows the new config.
        windows[config.label] = FakeWindow{config, config.visible};
        return {};
    }
    Result<void> show_window(std::string_view label) override
    {
        return act("show", label, [](FakeWindow& w) { w.visible = true; });
    }
    Result<void> hide_window(std::string_view label) override
    {
        return act("hide", label, [](FakeWindow& w) { w.visible = false; });
    }
    Result<void> unminimize_window(std::string_view label) override
    {
        return act("unminimize", label, [](FakeWindow& w) { w.minimized = false; });
    }
    Result<void> focus_window(std::string_view label) override
    {
        return act("focus", label, [](FakeWindow& w) { w.focused = true; });
    }
    Result<void> close_window(std::string_view label) override
    {
        // act runs before the erase, so closing an unknown window is still logged and returns
        // NotFound; the erase then does nothing.
        auto r = act("close", label, [](FakeWindow&) {});
        windows.erase(std::string(label));
        return r;
    }
    Result<void> set_ignore_cursor_events(std::string_view label, bool ignore) override
    {
        // The cursor setting is not kept in FakeWindow; it shows only in the request text, such as
        // "ignore-cursor main".
        return act(ignore ? "ignore-cursor" : "take-cursor", label, [](FakeWindow&) {});
    }
    Result<void> create_tray_icon(TrayIconConfig config) override
    {
        requests.push_back("tray " + config.id);
        // The id is read for the key before the assignment moves the config. An icon with the same
        // id is replaced.
        trays[config.id] = std::move(config);
        return {};
    }
    bool has_tray_icon(std::string_view id) override { return trays.find(id) != trays.end(); }
    Result<void> set_tray_menu(std::string_view id, TrayMenu menu) override
    {
        // Unlike creation, a menu change is not added to `requests`; it shows only in the stored
        // config, and an unknown id fails with NotFound.
        auto it = trays.find(id);
        if (it == trays.end())
            return Error::from_literal(ErrorKind::NotFound, "no tray");
        it->second.menu = std::move(menu);
        return {};
    }
    bool tray_host = true;
    bool tray_host_present() override { return tray_host; }
    void exit(int code) override { exit_code = code; }

    std::vector<std::filesystem::path> opened;
    std::vector<std::filesystem::path> revealed;
    Result<void> open_path(const std::filesystem::path& p) override
    {
        opened.push_back(p);
        return {};
    }
    void reveal_path(const std::filesystem::path& p) override { revealed.push_back(p); }

    // What a restart with capture rights was asked to pass on, and its answer.
    std::vector<std::vector<std::string>> relaunches;
    // Returned for every call until the test assigns another value.
    CaptureRightsStep rights_step{std::string("kod:cteni_spravce"), "refused"};
    CaptureRightsStep obtain_capture_rights(const std::vector<std::string>& args) override
    {
        relaunches.push_back(args);
        return rights_step;
    }
    std::vector<std::string> args() const override { return argv; }

    // Sets up a window as if it had been there from the start: no "create" request is logged, and
    // it is visible by the default of FakeWindow, not by its config.
    void add_window(std::string label)
    {
        WindowConfig c;
        c.label = label;
        windows[label] = FakeWindow{c};
    }

private:
    template <typename F>
    Result<void> act(const char* what, std::string_view label, F f)
    {
        // Logged before the lookup, so requests for unknown windows are recorded too, and a test
        // can check the order of calls even when they fail.
        requests.push_back(std::string(what) + " " + std::string(label));
        auto it = windows.find(label);
        if (it == windows.end())
            return Error::from_literal(ErrorKind::NotFound, "no window");
        f(it->second);
        return {};
    }
};

} // namespace zv::test
