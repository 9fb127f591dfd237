#pragma once
// Boss names. The NPC-name catalog doubles as the boss table: a template with
// a name there counts as a boss. Entities flagged as a template group are
// also known by the lower variants of their template within its block of
// 100,000 ids.
//
// The names are views into the catalog, valid until the process ends; a
// caller that keeps one copies it.

#include "boj/katalogy/katalog.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

// With `group` set, as boss_name_in_template_group; else the exact template.
std::optional<std::string_view> boss_name_for_template(std::uint32_t template_id, bool group);
// Tries t, t - 10,000, ... t - 90,000, staying in t's block of 100,000, and
// answers the first that the catalog lists.
std::optional<std::string_view> boss_name_in_template_group(std::uint32_t template_id);

// The same over a given catalog.
std::optional<std::string_view> boss_name_for_template(std::uint32_t template_id, bool group,
                                                       const Catalog<std::string>& npc_names);
std::optional<std::string_view> boss_name_in_template_group(std::uint32_t template_id,
                                                            const Catalog<std::string>& npc_names);

} // namespace zv
