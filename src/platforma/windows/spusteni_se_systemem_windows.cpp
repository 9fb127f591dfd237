#include "platforma/spusteni_se_systemem.hpp"

namespace zv::platforma {

AutostartMechanism autostart_mechanism() { return AutostartMechanism::ScheduledTask; }

std::optional<std::filesystem::path> autostart_folder() { return std::nullopt; }

} // namespace zv::platforma
