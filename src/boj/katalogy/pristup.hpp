#pragma once
// The eleven compiled-in game-data catalogs. Each accessor builds its catalog
// from the embedded text on the first call in the process (concurrent first
// callers wait for that one build) and afterwards hands out the same
// read-only table without taking a lock. Nothing is read from disk.

#include "boj/katalogy/katalog.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace zv {

const Catalog<std::string>& load_skill_icon_table();   // skill or effect id -> icon file name
const Catalog<std::string>& load_effect_name_table();  // effect id -> English name
const Catalog<std::string>& load_skill_name_table();   // skill id -> English name
const Catalog<PetKatalog>& load_pet_catalog();
const Catalog<Predmet>& load_item_catalog();           // consumable items
const Catalog<BuffKatalog>& load_buff_catalog();
const Catalog<std::vector<std::uint32_t>>& load_summon_pet_table(); // summon template id -> pet ids
const Catalog<std::uint32_t>& load_pet_item_table();   // item id -> pet id
const Catalog<std::string>& load_npc_name_table();     // NPC template id -> name; also the boss table
const Catalog<std::string>& load_item_name_table();    // item id -> English name
const Catalog<ProtectiveEffect>& load_protective_skill_table(); // effect id -> protective skill

// The buff catalog if some caller has built it already, else null. For the
// readers that must not trigger the build themselves.
const Catalog<BuffKatalog>* peek_buff_catalog();

} // namespace zv
