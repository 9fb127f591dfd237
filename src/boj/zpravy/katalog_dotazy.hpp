#pragma once
// What the decoders need to know from the game data catalogs. The fight
// context holds a pointer to one implementation; the processing thread sets
// the catalog-backed one, tests set their own small tables.

#include <cstdint>
#include <optional>
#include <string>

namespace zv {

struct ProtectiveSkill {
    std::uint32_t skill_id = 0;
    double pve_percent = 0;
    double pvp_percent = 0;
};

class CatalogLookups {
public:
    virtual ~CatalogLookups() = default;
    virtual std::optional<std::string> boss_name_for_template(std::uint32_t template_id, std::uint8_t group) const = 0;
    virtual std::optional<std::string> boss_name_in_template_group(std::uint32_t template_id) const = 0;
    // The skill or effect name of a normalised skill id (the icon is not needed here).
    virtual std::optional<std::string> skill_name(std::uint32_t skill_id) const = 0;
    // The icon path of a skill or effect id, as the skill lists show it.
    virtual std::optional<std::string> skill_icon(std::uint32_t skill_id) const = 0;
    // The protective-skill table entry of an effect id.
    virtual std::optional<ProtectiveSkill> protective_skill(std::uint32_t effect_id) const = 0;
};

// Knows nothing: every lookup answers none. The default of a new fight context.
const CatalogLookups& empty_catalog_lookups();

} // namespace zv
