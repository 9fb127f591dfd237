#pragma once
// What a window test program runs in: a home of its own, so that GTK, WebKit
// and fontconfig write their caches and settings there and not into the
// user's, and (when dbus-daemon is there) a private session bus that outlives
// every case. A bus that ended between cases would close the process's shared
// bus connection, and GLib ends the process when that connection closes. Every
// window test program links prostredi_oken.cpp (tests/CMakeLists.txt), which
// sets this up before main, before anything has read HOME or the bus address,
// and removes it when the program ends; it also tells the leak checker of the
// desktop libraries' process-long allocations.

#include <filesystem>
#include <string>

namespace zv::test {

class WindowTestEnvironment {
public:
    WindowTestEnvironment();
    ~WindowTestEnvironment();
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

const WindowTestEnvironment& window_test_environment();

} // namespace zv::test
