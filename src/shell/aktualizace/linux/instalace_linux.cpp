#include "shell/aktualizace/instalace.hpp"

namespace zv::aktualizace {

// The Linux update is the program file itself; the page relaunches it.
Result<InstallOutcome> install_update(const VerifiedUpdate& update, const InstallTarget& target)
{
    if (auto replaced = replace_program_file(target.program, update); !replaced)
        return replaced.error();
    return InstallOutcome{false};
}

} // namespace zv::aktualizace
