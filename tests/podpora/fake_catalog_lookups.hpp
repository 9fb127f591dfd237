/*
 * Answers the decoder's catalog questions from public maps that a test fills by hand. Each
 * override passes its own map and key to the private find template, so a key the test left out
 * comes back as an empty optional. The maps are read at the time of the call, so a test may change
 * them between lookups.
 */
#pragma once
// Small hand-filled catalog tables for decoder tests.

#include "boj/zpravy/katalog_dotazy.hpp"

#include <map>
#include <utility>

namespace zv::test {

class FakeCatalogLookups final : public CatalogLookups {
public:
    // Keyed by template and group together: an entry under {7, 1} doesn't answer for {7, 2}, and
    // bosses_in_group isn't tried as a fallback.
    std::map<std::pair<std::uint32_t, std::uint8_t>, std::string> bosses_by_template;
    std::map<std::uint32_t, std::string> bosses_in_group;
    std::map<std::uint32_t, std::string> skills;
    std::map<std::uint32_t, std::string> icons;
    std::map<std::uint32_t, ProtectiveSkill> protective;

    std::optional<std::string> boss_name_for_template(std::uint32_t template_id, std::uint8_t group) const override
    {
        return find(bosses_by_template, std::pair{template_id, group});
    }
    std::optional<std::string> boss_name_in_template_group(std::uint32_t template_id) const override
    {
        return find(bosses_in_group, template_id);
    }
    std::optional<std::string> skill_name(std::uint32_t skill_id) const override { return find(skills, skill_id); }
    std::optional<std::string> skill_icon(std::uint32_t skill_id) const override { return find(icons, skill_id); }
    std::optional<ProtectiveSkill> protective_skill(std::uint32_t effect_id) const override
    {
        return find(protective, effect_id);
    }

private:
    // Looks up without operator[], which would insert the missing key and can't be used on a const
    // map.
    template <typename Map, typename Key>
    static std::optional<typename Map::mapped_type> find(const Map& map, const Key& key)
    {
        auto it = map.find(key);
        if (it == map.end())
            return std::nullopt;
        return it->second;
    }
};

} // namespace zv::test
