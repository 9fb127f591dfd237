#pragma once
// The user's pet collection and what the game shows about pets: souls
// gathered, the pets monsters in view can give, the pet shop list and the
// zone. Lives in the meter state; `load_pet_collection` builds one of its own.

#include "boj/katalogy/katalog.hpp"
#include "boj/pety/pet_view.hpp"
#include "boj/zpravy/payload_reader.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zv {

struct PetCatalogs {
    const Catalog<PetKatalog>& pets;
    const Catalog<std::vector<std::uint32_t>>& summons; // template id -> pet ids
    const Catalog<std::uint32_t>& pet_items;            // item id -> pet id
};

// The compiled-in catalogs, built on the first call.
const PetCatalogs& compiled_pet_catalogs();

struct PetProgress {
    std::uint8_t level = 0;
    std::uint32_t souls = 0;

    bool operator==(const PetProgress&) const = default;
};

using PetCollection = std::map<std::uint32_t, PetProgress>;

inline constexpr std::size_t max_recent_pets = 16;
inline constexpr std::size_t max_nearby_entities = 2000;
// The collection and the pending souls also take ids from souls-gained
// messages; past this many pets new ids are not taken (the pets already
// there are the user's and are kept).
inline constexpr std::size_t max_collection_pets = 4096;

struct PetTracker {
    std::vector<std::uint32_t> recent; // newest first
    std::vector<std::uint32_t> shop;
    std::optional<std::uint32_t> zone;
    PetCollection collection;
    std::map<std::uint32_t, std::uint32_t> pending_souls;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> nearby; // entity -> pet ids
    std::uint32_t shop_number = 0;
    bool collection_known = false;
    bool view_changed = false;
    bool from_file = false;
    bool collection_to_save = false;
    bool region_flag = false;
    // Null: the compiled-in catalogs.
    const PetCatalogs* catalogs = nullptr;
};

std::uint8_t pet_top_level(bool region_flag);
// Souls needed from `level` to the next one; none at or above the top level.
std::optional<std::uint32_t> pet_threshold(std::uint8_t level, bool region_flag);

// The pet stage: messages 144, 3472, 8502, 16694, 16950 and 37206.
void apply_pet_message(PetTracker& tracker, std::uint16_t code, Payload payload);

void install_pet_collection(PetTracker& tracker, PetCollection collection);
// A changed flag marks the view changed.
void set_pet_region_flag(PetTracker& tracker, bool region_flag);

PetEntry build_pet_entry(const PetTracker& tracker, std::uint32_t pet_id);
PetView build_pet_view(const PetTracker& tracker);

// Takes the view changed flag; when it was set, the freshly built view.
std::optional<PetView> take_pet_view(PetTracker& tracker);

} // namespace zv
