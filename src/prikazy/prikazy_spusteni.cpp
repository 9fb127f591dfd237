#include "prikazy/prikazy_spusteni.hpp"

#include "prikazy/odpoved.hpp"

namespace zv::prikazy {

CommandAnswer spusteni_stav() { return not_available_yet("spusteni_stav"); }
CommandAnswer spusteni_nastav(bool) { return not_available_yet("spusteni_nastav"); }

} // namespace zv::prikazy
