/*
 * Answers the CatalogLookups interface by forwarding each query to the free lookup functions or
 * the protective-skill table. Names that arrive as views are copied into strings here, so callers
 * hold nothing that points into a catalog. The class has no state, which lets one const instance
 * serve every caller.
 */
#include "boj/katalogy/catalog_lookups.hpp"

#include "boj/katalogy/bossove.hpp"
#include "boj/katalogy/nazvy_skillu.hpp"
#include "boj/katalogy/pristup.hpp"

namespace zv {
namespace {

std::optional<std::string> copied(std::optional<std::string_view> name)
{
    if (!name)
        return std::nullopt;
    return std::string(*name);
}

class CompiledCatalogLookups final : public CatalogLookups {
public:
    std::optional<std::string> boss_name_for_template(std::uint32_t template_id, std::uint8_t group) const override
    {
        // The zv:: prefix is needed: unqualified, the name would find this member, which hides the
        // free function.
        return copied(zv::boss_name_for_template(template_id, group != 0));
    }
    std::optional<std::string> boss_name_in_template_group(std::uint32_t template_id) const override
    {
        return copied(zv::boss_name_in_template_group(template_id));
    }
    std::optional<std::string> skill_name(std::uint32_t skill_id) const override
    {
        return skill_name_and_icon(skill_id).name;
    }
    std::optional<std::string> skill_icon(std::uint32_t skill_id) const override
    {
        return skill_name_and_icon(skill_id).icon;
    }
    std::optional<ProtectiveSkill> protective_skill(std::uint32_t effect_id) const override
    {
        const auto& table = load_protective_skill_table();
        auto it = table.find(effect_id);
        if (it == table.end())
            return std::nullopt;
        return ProtectiveSkill{it->second.skill, it->second.pve, it->second.pvp};
    }
};

} // namespace

const CatalogLookups& compiled_catalog_lookups()
{
    // Concurrent first callers are served by the language's guarantee that a local static is
    // initialized once.
    static const CompiledCatalogLookups lookups;
    return lookups;
}

} // namespace zv
