#pragma once
// Display names and icons of skills and effects. Game messages carry the ids
// in three forms: catalog keys, nine-digit ids with two extra digits behind a
// key, and ten-digit effect ids whose first four digits times 10,000 give the
// skill's key.

#include "boj/katalogy/katalog.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace zv {

struct SkillNameAndIcon {
    std::optional<std::string> name;
    std::optional<std::string> icon; // an asset path under "/ikony-skillu/"

    bool operator==(const SkillNameAndIcon&) const = default;
};

struct SkillTables {
    const Catalog<std::string>& skill_names;
    const Catalog<std::string>& effect_names;
    const Catalog<std::string>& skill_icons;
};

// The lookup key of a skill or effect id; nullopt for the one id that must
// never be named.
std::optional<std::uint32_t> skill_lookup_key(std::uint32_t id);

// With the compiled-in catalogs, built on first use.
SkillNameAndIcon skill_name_and_icon(std::uint32_t id);
SkillNameAndIcon skill_name_and_icon(std::uint32_t id, const SkillTables& tables);

} // namespace zv
