/*
 * Asks the platform which autostart mechanism it has and passes the query or the change on to the
 * scheduled task or to the autostart entry, keeping no state between calls.
 */
#include "spusteni/spusteni.hpp"

#include "platforma/proces.hpp"
#include "platforma/spusteni_se_systemem.hpp"
#include "spolecne/chybove_texty.hpp"
#include "spusteni/autostart_polozka.hpp"
#include "spusteni/naplanovana_uloha.hpp"

namespace zv {

bool autostart_task_exists()
{
    if (platforma::autostart_mechanism() == platforma::AutostartMechanism::ScheduledTask)
        return scheduled_task_exists(system_scheduled_task_setup());
    auto folder = platforma::autostart_folder();
    // Without a folder there can be no entry, so the answer is false, not an error.
    return folder && autostart_entry_enabled(*folder);
}

std::optional<std::string> set_autostart_task(bool on)
{
    if (platforma::autostart_mechanism() == platforma::AutostartMechanism::ScheduledTask)
        return set_scheduled_task(system_scheduled_task_setup(), on);
    // Folder and executable path must both be known before the entry is touched, for on and off
    // alike; the first one missing ends the call with its error text.
    auto folder = platforma::autostart_folder();
    if (!folder)
        return internal_error_text("no configuration folder for the autostart entry (HOME is not set)");
    auto exe = platforma::current_executable();
    if (!exe)
        return io_error_text(exe.error());
    return set_autostart_entry(*folder, on, exe.value());
}

} // namespace zv
