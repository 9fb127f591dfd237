#pragma once
// What a window test program runs in: a home of its own, so that GTK, WebKit
// and fontconfig write their caches and settings there and not into the
// user's, and (when dbus-daemon is there) a private session bus that outlives
// every case. A bus that ended between cases would close the process's shared
// bus connection, and GLib ends the process when that connection closes. Set
// up before main, before anything has read HOME or the bus address, and
// removed when the program ends.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace zv::test {

class WindowTestEnvironment {
public:
    WindowTestEnvironment()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zv-okna-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) {
            m_home = tmpl;
            ::setenv("HOME", m_home.c_str(), 1);
            ::setenv("XDG_CACHE_HOME", (m_home / ".cache").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (m_home / ".config").c_str(), 1);
            ::setenv("XDG_DATA_HOME", (m_home / ".local/share").c_str(), 1);
        }
        FILE* p = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (!p)
            return;
        char line[1024];
        if (std::fgets(line, sizeof line, p))
            m_bus = line;
        if (std::fgets(line, sizeof line, p))
            m_bus_pid = std::atoi(line);
        ::pclose(p);
        while (!m_bus.empty() && m_bus.back() == '\n')
            m_bus.pop_back();
        if (!m_bus.empty())
            ::setenv("DBUS_SESSION_BUS_ADDRESS", m_bus.c_str(), 1);
    }
    ~WindowTestEnvironment()
    {
        // Nothing turns the main loop any more, so the closed connection is not noticed.
        if (m_bus_pid > 0)
            ::kill(m_bus_pid, SIGTERM);
        if (!m_home.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_home, ignored);
        }
    }
    WindowTestEnvironment(const WindowTestEnvironment&) = delete;
    WindowTestEnvironment& operator=(const WindowTestEnvironment&) = delete;

    // Empty when there is no dbus-daemon: the tests then share the session's bus, if any.
    const std::string& bus_address() const { return m_bus; }
    const std::filesystem::path& home() const { return m_home; }

private:
    std::filesystem::path m_home;
    std::string m_bus;
    int m_bus_pid = 0;
};

// One per test program, made before main.
inline WindowTestEnvironment window_test_environment;

} // namespace zv::test
