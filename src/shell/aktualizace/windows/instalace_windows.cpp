#include "shell/aktualizace/instalace.hpp"

#include "platforma/spusteni_programu.hpp"

namespace zv::aktualizace {

// A running program cannot be replaced on Windows: the checked setup program
// does it after we end. "/P" is its passive mode (a progress window, no
// questions), "/R" starts the program again when it is done.
Result<InstallOutcome> install_update(const VerifiedUpdate& update, const InstallTarget& target)
{
    auto setup = write_checked_file(target.temporary_folder, "zv-app-setup.exe", update);
    if (!setup)
        return setup.error();
    if (auto started = platforma::start_detached(setup.value().string(), {"/P", "/R"}); !started)
        return started.error();
    return InstallOutcome{true};
}

} // namespace zv::aktualizace
