/*
 * Gives the world tracker boss and item names from two public maps that the test fills. Both
 * overrides go through find, so an id the test left out gives an empty optional, the same as an
 * unknown name.
 */
#pragma once
// A hand-filled boss table and item-name table for the world tracker.

#include "boj/svet/world_lookups.hpp"

#include <map>

namespace zv::test {

class FakeWorldLookups final : public WorldLookups {
public:
    std::map<std::uint32_t, std::string> bosses;
    std::map<std::uint32_t, std::string> items;

    std::optional<std::string> boss_name_by_npc_id(std::uint32_t npc_id) const override { return find(bosses, npc_id); }
    std::optional<std::string> item_name(std::uint32_t item_id) const override { return find(items, item_id); }

private:
    // Searches without inserting, so asking for an unknown id leaves the table as it was.
    static std::optional<std::string> find(const std::map<std::uint32_t, std::string>& map, std::uint32_t id)
    {
        auto it = map.find(id);
        if (it == map.end())
            return std::nullopt;
        return it->second;
    }
};

} // namespace zv::test
