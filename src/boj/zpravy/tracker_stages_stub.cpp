// Stand-in for the trackers that are not built yet: every stage ignores its
// message. Replaced file by file as the world, currency, pet, equipment and
// buff trackers land.
#include "boj/zpravy/tracker_stages.hpp"

namespace zv {

void world_stage(MeterState&, const GameMessage&, std::int64_t) {}
void boss_sighting_stage(MeterState&, const GameMessage&, std::int64_t) {}
void currency_stage(MeterState&, const GameMessage&, std::int64_t) {}

} // namespace zv
