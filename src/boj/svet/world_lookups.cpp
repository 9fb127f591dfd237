#include "boj/svet/world_lookups.hpp"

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
        return find_name(load_npc_name_table(), npc_id);
    }
    std::optional<std::string> item_name(std::uint32_t item_id) const override
    {
        return find_name(load_item_name_table(), item_id);
    }
};

} // namespace

const WorldLookups& catalog_world_lookups()
{
    static const CatalogWorldLookups lookups;
    return lookups;
}

} // namespace zv
