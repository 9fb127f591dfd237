// Stand-in for the trackers that are not built yet: every stage ignores its
// message. Replaced file by file as the world, currency, pet, equipment and
// buff trackers land.
#include "boj/zpravy/tracker_stages.hpp"

namespace zv {

void pet_stage(MeterState&, const GameMessage&, std::int64_t) {}
void equipment_stage(MeterState&, const GameMessage&, std::int64_t) {}
void buff_stage(MeterState&, const GameMessage&, std::int64_t) {}

} // namespace zv
