#pragma once
// The names the world tracker puts into its records. The tracker holds a
// pointer to one implementation: the catalog-backed one by default, small
// tables in tests.

#include <cstdint>
#include <optional>
#include <string>

namespace zv {

class WorldLookups {
public:
    virtual ~WorldLookups() = default;
    // The boss table's name for exactly this NPC id (no template-group fallback).
    virtual std::optional<std::string> boss_name_by_npc_id(std::uint32_t npc_id) const = 0;
    virtual std::optional<std::string> item_name(std::uint32_t item_id) const = 0;
};

// Backed by the NPC-name and item-name catalogs, each built on first use.
const WorldLookups& catalog_world_lookups();

} // namespace zv
