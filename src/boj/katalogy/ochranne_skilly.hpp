#pragma once
// The protective-skill text: a list of skills, each with the effect ids its
// buff shows up under, flattened into a table keyed by effect id.

#include "boj/katalogy/katalog.hpp"

#include <string_view>

namespace zv {

// {"skilly": [{"skill": u32, "pve": number, "pvp": number, "efekty": [u32, ...]}, ...]}
// Other members are skipped. A missing field, a field given twice or a value
// of the wrong form empties the whole table. An effect id listed again
// (under the same or a later skill) takes the later skill.
Catalog<ProtectiveEffect> parse_protective_skill_table(std::string_view text);

} // namespace zv
