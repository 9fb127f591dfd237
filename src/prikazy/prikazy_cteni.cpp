#include "prikazy/prikazy_cteni.hpp"

#include "prikazy/odpoved.hpp"
#include "stav/boj.hpp"

namespace zv::prikazy {

CommandAnswer boj_stav(Boj&) { return not_available_yet("boj_stav"); }
CommandAnswer boj_spust(AppHandle&, Boj&) { return not_available_yet("boj_spust"); }

CommandAnswer boj_zastav(Boj& boj)
{
    stop_capture(boj);
    return answer_null();
}

} // namespace zv::prikazy
