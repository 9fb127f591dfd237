/*
 * Answers the tracker's name questions from the boss and item catalogs, behind the WorldLookups
 * interface.
 */
#include "boj/svet/world_lookups.hpp"

#include "boj/katalogy/bossove.hpp"
#include "boj/katalogy/pristup.hpp"

namespace zv {
namespace {

std::optional<std::string> find_name(const Catalog<std::string>& table, std::uint32_t id)
{
    auto it = table.find(id);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

class CatalogWorldLookups final : public WorldLookups {
public:
    std::optional<std::string> boss_name_by_npc_id(std::uint32_t npc_id) const override
    {
        auto name = boss_name_for_template(npc_id, false);
        if (!name)
            return std::nullopt;
        // The catalog's name is copied into a string, so the result does not depend on the table.
        return std::string(*name);
    }
    std::optional<std::string> item_name(std::uint32_t item_id) const override
    {
        return find_name(load_item_name_table(), item_id);
    }
};

} // namespace

const WorldLookups& catalog_world_lookups()
{
    // Built once on the first call and kept until the program ends, so the pointer held by each
    // WorldPart stays valid.
    static const CatalogWorldLookups lookups;
    return lookups;
}

} // namespace zv
