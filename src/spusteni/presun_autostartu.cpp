#include "spusteni/presun_autostartu.hpp"

#include "platforma/opravneni.hpp"
#include "platforma/spusteni_se_systemem.hpp"
#include "spusteni/spusteni.hpp"

namespace zv {

AutostartEntryMove system_autostart_entry_move()
{
    AutostartEntryMove m;
    m.entry_enabled = [] { return platforma::shell_autostart_entry_enabled(); };
    m.is_elevated = [] { return is_elevated(); };
    m.set_task = [](bool on) { return set_autostart_task(on); };
    m.disable_entry = [] { return platforma::disable_shell_autostart_entry(); };
    return m;
}

bool move_autostart_entry_to_task(const AutostartEntryMove& steps)
{
    auto enabled = steps.entry_enabled();
    if (!enabled || !enabled.value() || !steps.is_elevated())
        return false;
    // A task that could not be made leaves the entry: the program still starts with the system.
    if (steps.set_task(true))
        return false;
    // The task exists; an entry left behind only starts a second copy, which hands over to the first.
    (void)steps.disable_entry();
    return true;
}

} // namespace zv
