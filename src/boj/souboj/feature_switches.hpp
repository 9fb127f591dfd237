#pragma once
// What a change of the feature switches does to the processing state.

#include "boj/funkce.hpp"

namespace zv {

struct MeterState;

// Carries out the consequences of every changed switch, then stores them.
void apply_feature_switches(MeterState& state, const Funkce& switches);

} // namespace zv
