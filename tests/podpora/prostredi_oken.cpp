#include "podpora/prostredi_oken.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// GTK, WebKit, the tray and the Secret Service keep process-long
// allocations that the leak checker would report in every window test.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libgtk-3\nleak:libgdk-3\nleak:libglib-2.0\nleak:libgobject-2.0\nleak:libgio-2.0\n"
           "leak:libfontconfig\nleak:libwebkit2gtk-4.1\nleak:libjavascriptcoregtk-4.1\nleak:libsoup-3.0\n"
           "leak:libpango\nleak:libcairo\nleak:libharfbuzz\nleak:libepoxy\nleak:libatk\nleak:libdbus\n"
           "leak:libgdk_pixbuf\nleak:libX11\nleak:libayatana\nleak:libdbusmenu\nleak:libsecret\n";
}

namespace zv::test {

WindowTestEnvironment::WindowTestEnvironment()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "zv-okna-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) {
        m_home = tmpl;
        ::setenv("HOME", m_home.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (m_home / ".cache").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_home / ".config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_home / ".local/share").c_str(), 1);
        // Mesa would write its shader cache there while the home is being removed.
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    }
    // scripts/with-keyring's bus is private already, and its Secret Service lives there.
    if (const char* keyring_bus = std::getenv("DBUS_SESSION_BUS_ADDRESS"); keyring_bus && std::getenv("ZV_KEYRING_INNER")) {
        m_bus = keyring_bus;
        return;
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

WindowTestEnvironment::~WindowTestEnvironment()
{
    // Nothing turns the main loop any more, so the closed connection is not noticed.
    if (m_bus_pid > 0)
        ::kill(m_bus_pid, SIGTERM);
    if (!m_home.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_home, ignored);
    }
}

namespace {
// Made before main, as the program's first dynamic initialisation of this file.
const WindowTestEnvironment g_environment;
} // namespace

const WindowTestEnvironment& window_test_environment()
{
    return g_environment;
}

} // namespace zv::test
