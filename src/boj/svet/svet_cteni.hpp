#pragma once
// Reading a world snapshot back from its JSON form (svet.json).

#include "boj/svet/svet_snimek.hpp"

#include <optional>
#include <string_view>

namespace zv {

// Object or array form, unknown members skipped, a repeated member or any
// value that does not fit its field fails the whole text. The result is
// brought to the tracker's rules (see normalize_world_snapshot).
std::optional<SvetSnimek> parse_world_snapshot(std::string_view text);

// A file written by hand or by an older build may break what the tracker
// keeps on insert: one entry per event id, core id, boss and legion text, the
// list caps, the orders, and a plausible server offset (else 0).
void normalize_world_snapshot(SvetSnimek& snapshot);

} // namespace zv
