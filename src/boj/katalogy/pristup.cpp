/*
 * Turns the catalogs embedded in the program into lookup tables, each built by a parser on the
 * first request and then shared by later callers. An accessor holds a pointer to its slot in a
 * function-local static, and the slot's get receives the lambda that parses the embedded bytes.
 * The buff slot sits in a helper of its own, because two accessors have to reach the same one. The
 * icon and name tables go through parse_name_catalog, so their texts share one format.
 */
#include "boj/katalogy/pristup.hpp"

#include "boj/katalogy/cteni_katalogu.hpp"
#include "boj/katalogy/jednou.hpp"
#include "boj/katalogy/ochranne_skilly.hpp"

#include "embedded/catalog_buffs.hpp"
#include "embedded/catalog_effect_names.hpp"
#include "embedded/catalog_item_names.hpp"
#include "embedded/catalog_items.hpp"
#include "embedded/catalog_npc_names.hpp"
#include "embedded/catalog_pet_items.hpp"
#include "embedded/catalog_pets.hpp"
#include "embedded/catalog_protective_skills.hpp"
#include "embedded/catalog_skill_icons.hpp"
#include "embedded/catalog_skill_names.hpp"
#include "embedded/catalog_summon_pets.hpp"

#include <span>
#include <string_view>

namespace zv {
namespace {

// Views the embedded bytes as characters without copying them, so the result is valid only as long
// as the array behind the span. The length comes from the span, so the data needs no terminating
// zero.
std::string_view as_text(std::span<const unsigned char> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Each slot is allocated once and never destroyed, so a thread that still
// looks something up while the process exits never meets a freed table.
template <typename T>
OnceSlot<T>* new_slot()
{
    return new OnceSlot<T>();
}

// The single slot behind load_buff_catalog and peek_buff_catalog. A static in each accessor would
// make two slots, and a peek would never see the table that a load had built.
OnceSlot<Catalog<BuffKatalog>>& buff_slot()
{
    static auto* const slot = new_slot<Catalog<BuffKatalog>>();
    return *slot;
}

} // namespace

const Catalog<std::string>& load_skill_icon_table()
{
    // C++ initialises a function-local static once even when threads race here. This creates only
    // the slot; the parsing waits for get.
    static auto* const slot = new_slot<Catalog<std::string>>();
    return slot->get([] { return parse_name_catalog(as_text(catalog_skill_icons())); });
}

const Catalog<std::string>& load_effect_name_table()
{
    static auto* const slot = new_slot<Catalog<std::string>>();
    return slot->get([] { return parse_name_catalog(as_text(catalog_effect_names())); });
}

const Catalog<std::string>& load_skill_name_table()
{
    static auto* const slot = new_slot<Catalog<std::string>>();
    return slot->get([] { return parse_name_catalog(as_text(catalog_skill_names())); });
}

const Catalog<PetKatalog>& load_pet_catalog()
{
    static auto* const slot = new_slot<Catalog<PetKatalog>>();
    return slot->get([] { return parse_pet_catalog(as_text(catalog_pets())); });
}

const Catalog<Predmet>& load_item_catalog()
{
    static auto* const slot = new_slot<Catalog<Predmet>>();
    return slot->get([] { return parse_item_catalog(as_text(catalog_items())); });
}

const Catalog<BuffKatalog>& load_buff_catalog()
{
    return buff_slot().get([] { return parse_buff_catalog(as_text(catalog_buffs())); });
}

const Catalog<BuffKatalog>* peek_buff_catalog()
{
    // No parser is passed, so this call cannot start a build. Null means that the table is not
    // there yet, which differs from a catalog without entries.
    return buff_slot().peek();
}

const Catalog<std::vector<std::uint32_t>>& load_summon_pet_table()
{
    static auto* const slot = new_slot<Catalog<std::vector<std::uint32_t>>>();
    return slot->get([] { return parse_summon_pet_table(as_text(catalog_summon_pets())); });
}

const Catalog<std::uint32_t>& load_pet_item_table()
{
    static auto* const slot = new_slot<Catalog<std::uint32_t>>();
    return slot->get([] { return parse_pet_item_table(as_text(catalog_pet_items())); });
}

const Catalog<std::string>& load_npc_name_table()
{
    static auto* const slot = new_slot<Catalog<std::string>>();
    return slot->get([] { return parse_name_catalog(as_text(catalog_npc_names())); });
}

const Catalog<std::string>& load_item_name_table()
{
    static auto* const slot = new_slot<Catalog<std::string>>();
    return slot->get([] { return parse_name_catalog(as_text(catalog_item_names())); });
}

const Catalog<ProtectiveEffect>& load_protective_skill_table()
{
    static auto* const slot = new_slot<Catalog<ProtectiveEffect>>();
    // A malformed text gives an empty table rather than an error, and that table then stays for
    // the rest of the process.
    return slot->get([] { return parse_protective_skill_table(as_text(catalog_protective_skills())); });
}

} // namespace zv
