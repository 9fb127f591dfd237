/*
 * Reports where desktop autostart entries go, trying XDG_CONFIG_HOME first and then HOME, and
 * skipping an unset, empty or relative value. The shell entry functions are constant here: none is
 * enabled, and disabling succeeds without doing anything.
 */
#include "platforma/spusteni_se_systemem.hpp"

#include <cstdlib>

namespace zv::platforma {

AutostartMechanism autostart_mechanism()
{
    return AutostartMechanism::DesktopEntry;
}

std::optional<std::filesystem::path> autostart_folder()
{
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
        const char* v = std::getenv(name);
        if (!v || !*v)
            continue;
        std::filesystem::path p(v);
        if (!p.is_absolute())
            continue;
        // HOME=/home/u gives /home/u/.config/autostart, while XDG_CONFIG_HOME=/cfg gives
        // /cfg/autostart.
        return std::string_view(name) == "HOME" ? p / ".config" / "autostart" : p / "autostart";
    }
    return std::nullopt;
}

Result<bool> shell_autostart_entry_enabled() { return false; }

Result<void> disable_shell_autostart_entry() { return {}; }

} // namespace zv::platforma
