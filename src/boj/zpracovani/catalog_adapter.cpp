/*
 * Answers the decoders' lookups from tables built into the program. One stateless object turns the
 * catalogs' results into owned strings and rounded percentages, and a lookup without a match comes
 * back as nullopt.
 */
#include "boj/zpracovani/catalog_adapter.hpp"

#include "boj/katalogy/bossove.hpp"
#include "boj/katalogy/nazvy_skillu.hpp"
#include "boj/katalogy/pristup.hpp"

#include <cmath>

namespace zv {

namespace {

std::uint32_t whole_percent(double percent)
{
    // Written as a negated test so that NaN, like zero and negatives, gives 0; 12.5 goes on to
    // round to 13.
    if (!(percent > 0))
        return 0;
    return percent >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(std::lround(percent));
}

class CompiledCatalogLookups final : public CatalogLookups {
public:
    std::optional<std::string> boss_name_for_template(std::uint32_t template_id, std::uint8_t group) const override
    {
        // The zv:: prefix is needed: the bare name would find this member and not the catalog
        // function.
        auto name = zv::boss_name_for_template(template_id, group != 0);
        return name ? std::optional<std::string>(*name) : std::nullopt;
    }

    std::optional<std::string> boss_name_in_template_group(std::uint32_t template_id) const override
    {
        auto name = zv::boss_name_in_template_group(template_id);
        return name ? std::optional<std::string>(*name) : std::nullopt;
    }

    std::optional<std::string> skill_name(std::uint32_t skill_id) const override
    {
        return skill_name_and_icon(skill_id).name;
    }

    std::optional<ProtectiveSkill> protective_skill(std::uint32_t effect_id) const override
    {
        const auto& table = load_protective_skill_table();
        auto it = table.find(effect_id);
        if (it == table.end())
            return std::nullopt;
        return ProtectiveSkill{it->second.skill, whole_percent(it->second.pve), whole_percent(it->second.pvp)};
    }
};

} // namespace

const CatalogLookups& compiled_catalog_lookups()
{
    // Built once on first use and kept until the program exits, so callers may store its address.
    static const CompiledCatalogLookups lookups;
    return lookups;
}

} // namespace zv
