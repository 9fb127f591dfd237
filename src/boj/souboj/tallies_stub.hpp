#pragma once
// What the stand-in tallies saw; tests read and reset it.

#include "boj/souboj/tallies.hpp"

#include <optional>
#include <vector>

namespace zv {

struct TallyStubLog {
    std::vector<HitEvent> hits;
    std::vector<bool> fights_ended; // the killed flag of every end_fight call
    int pvp_episodes_ended = 0;
    int classified = 0;
    std::optional<TargetClass> next_class; // what classify_target answers

    void reset() { *this = TallyStubLog{}; }
};

TallyStubLog& tally_stub_log();

} // namespace zv
