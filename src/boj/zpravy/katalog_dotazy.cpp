/*
 * Implements the lookup interface with no data behind it, so code that holds a CatalogLookups can
 * query it without a special case for an absent catalog.
 */
#include "boj/zpravy/katalog_dotazy.hpp"

namespace zv {
namespace {

class EmptyCatalogLookups final : public CatalogLookups {
public:
    std::optional<std::string> boss_name_for_template(std::uint32_t, std::uint8_t) const override { return std::nullopt; }
    std::optional<std::string> boss_name_in_template_group(std::uint32_t) const override { return std::nullopt; }
    std::optional<std::string> skill_name(std::uint32_t) const override { return std::nullopt; }
    std::optional<std::string> skill_icon(std::uint32_t) const override { return std::nullopt; }
    std::optional<ProtectiveSkill> protective_skill(std::uint32_t) const override { return std::nullopt; }
};

} // namespace

const CatalogLookups& empty_catalog_lookups()
{
    // Built on the first call and kept until the program ends, so a caller may keep its address.
    static const EmptyCatalogLookups lookups;
    return lookups;
}

} // namespace zv
