/*
 * Reads and switches the autostart task. After a change the task is queried again, so the answer
 * tells what exists, not what was asked for.
 */
#include "prikazy/prikazy_spusteni.hpp"

#include "prikazy/odpoved.hpp"
#include "spusteni/spusteni.hpp"

namespace zv::prikazy {

CommandAnswer spusteni_stav()
{
    return answer_json(autostart_task_exists() ? "true" : "false");
}

CommandAnswer spusteni_nastav(bool zapnout)
{
    if (auto failure = set_autostart_task(zapnout))
        return answer_rejection(*failure);
    return answer_json(autostart_task_exists() ? "true" : "false");
}

} // namespace zv::prikazy
