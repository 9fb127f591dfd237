/*
 * Keeps a PetTracker current from game messages and turns it into the view shown to the user.
 * apply_pet_message picks a handler by code; the handler checks the payload, changes the tracker
 * and raises view_changed, which take_pet_view lowers when it builds the next view. Souls gained
 * before the collection is known wait in pending_souls: install_pet_collection adds them to the
 * collection it is given, while a collection message replaces both. Nothing here locks the
 * tracker, so it must not be used from two threads at once.
 */
#include "boj/pety/pet_tracker.hpp"

#include "boj/katalogy/pristup.hpp"
#include "boj/zpravy/dispatch.hpp"
#include "boj/zpravy/readers.hpp"

#include <algorithm>
#include <array>
#include <set>

namespace zv {

namespace {

// Entry i is the price in souls of going from level i to i + 1: 105 in all up to level 3, 385 up
// to level 5.
constexpr std::array<std::uint32_t, 5> thresholds{5, 25, 75, 100, 180};
constexpr std::uint32_t max_listed_pets = 2000;
constexpr std::uint64_t max_listed_level = 5;

const PetCatalogs& catalogs_of(const PetTracker& tracker)
{
    return tracker.catalogs ? *tracker.catalogs : compiled_pet_catalogs();
}

// Compares before adding, because the plain sum would wrap round to a small number.
std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) { return a > UINT32_MAX - b ? UINT32_MAX : a + b; }

// Spends souls on levels until they no longer suffice. With 40 souls at level 0: 40 - 5 = 35, then
// 35 - 25 = 10, and 10 is below 75, so the pet ends at level 2 with 10 souls. At the top level
// pet_threshold gives none, which ends the loop.
void climb(PetProgress& pet, bool region_flag)
{
    while (auto need = pet_threshold(pet.level, region_flag)) {
        if (pet.souls < *need)
            break;
        pet.souls -= *need;
        ++pet.level;
    }
}

// The pet's entry, created when missing; none when the map is full and the pet is new.
template <typename Map>
typename Map::mapped_type* entry_for(Map& map, std::uint32_t pet_id)
{
    auto it = map.find(pet_id);
    if (it != map.end())
        return &it->second;
    // Checked only after the lookup, so a full map still serves the pets it already holds.
    if (map.size() >= max_collection_pets)
        return nullptr;
    return &map[pet_id];
}

// Skips four bytes, then reads a counted list of 12-byte records (id, the id again, level) and a
// counted list of 8-byte records (id, souls). Everything goes into `listed` first, so a return on
// bad input leaves the tracker as it was.
void apply_collection(PetTracker& tracker, Payload payload)
{
    if (payload.size() < 5)
        return;
    std::size_t pos = 4;
    const auto count = read_varint(payload, pos);
    // The cap comes before the product, so the product stays small, and the size test keeps the
    // dereferenced reads below inside the payload: 3 pets need 36 bytes.
    if (!count || *count > max_listed_pets || payload.size() - pos < *count * 12)
        return;
    PetCollection listed;
    for (std::uint64_t i = 0; i < *count; ++i, pos += 12) {
        const std::uint32_t id = *u32_at(payload, pos);
        const std::uint32_t again = *u32_at(payload, pos + 4);
        const std::uint32_t level = *u32_at(payload, pos + 8);
        // One record with differing ids or too high a level rejects the whole message.
        if (id != again || level > max_listed_level)
            return;
        listed[id] = PetProgress{static_cast<std::uint8_t>(level), 0};
    }
    const auto souls_count = read_varint(payload, pos);
    if (!souls_count || *souls_count > max_listed_pets || payload.size() - pos < *souls_count * 8)
        return;
    std::set<std::uint32_t> with_souls;
    for (std::uint64_t i = 0; i < *souls_count; ++i, pos += 8) {
        const std::uint32_t id = *u32_at(payload, pos);
        auto it = listed.find(id);
        if (it == listed.end())
            continue;
        it->second.souls = *u32_at(payload, pos + 4);
        with_souls.insert(id);
    }
    // A pet stays only if both lists name it: with levels for 7 and 9 but souls for 9 alone, 7 is
    // dropped.
    std::erase_if(listed, [&](const auto& e) { return !with_souls.contains(e.first); });

    tracker.collection = std::move(listed);
    // The listed numbers replace the souls held back, so those must not be added later.
    tracker.pending_souls.clear();
    tracker.collection_known = true;
    tracker.view_changed = true;
    tracker.collection_to_save = true;
    tracker.from_file = false;
}

void note_recent(PetTracker& tracker, std::uint32_t pet_id)
{
    // Removing the id first keeps it in the list once: noting 9 in 4, 9, 2 gives 9, 4, 2.
    std::erase(tracker.recent, pet_id);
    tracker.recent.insert(tracker.recent.begin(), pet_id);
    if (tracker.recent.size() > max_recent_pets)
        tracker.recent.resize(max_recent_pets);
}

void apply_souls_gained(PetTracker& tracker, Payload payload)
{
    if (payload.empty())
        return;
    const std::size_t count = payload[0];
    // One count byte, then 8 bytes per pet: a count of 2 needs at least 17 bytes.
    if (count == 0 || payload.size() < 1 + count * 8)
        return;
    const std::uint8_t top = pet_top_level(tracker.region_flag);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t id = *u32_at(payload, 1 + i * 8);
        const std::uint32_t souls = *u32_at(payload, 5 + i * 8);
        note_recent(tracker, id);
        tracker.view_changed = true;
        if (tracker.collection_known) {
            PetProgress* pet = entry_for(tracker.collection, id);
            // The collection is full and the pet is new: its souls are not counted, though it is
            // already noted as recent.
            if (!pet)
                continue;
            pet->souls = saturating_add(pet->souls, souls);
            climb(*pet, tracker.region_flag);
            // Souls beyond the top level are dropped. With top level 3, a level 2 pet with 70
            // souls gaining 10 pays 75, reaches level 3, and the 5 left become 0.
            if (pet->level >= top)
                pet->souls = 0;
            tracker.collection_to_save = true;
        } else if (std::uint32_t* pending = entry_for(tracker.pending_souls, id)) {
            *pending = saturating_add(*pending, souls);
        }
    }
}

void apply_zone_change(PetTracker& tracker, Payload payload)
{
    // A payload under 8 bytes makes the zone unknown rather than keeping the old one.
    const std::optional<std::uint32_t> zone = payload.size() >= 8 ? u32_at(payload, 4) : std::nullopt;
    if (zone != tracker.zone)
        tracker.view_changed = true;
    tracker.zone = zone;
    // Entities seen before the message no longer count as nearby, even when the zone number is the
    // same.
    if (!tracker.nearby.empty()) {
        tracker.nearby.clear();
        tracker.view_changed = true;
    }
}

// Tries the id itself, then the id less 10,000, then, within one range, the id less 30,000. For
// 2,345,000 that means 2,345,000, 2,335,000 and 2,315,000. The result points into the catalog and
// is null when nothing matches.
const std::vector<std::uint32_t>* summon_pets(const PetCatalogs& catalogs, std::uint32_t template_id)
{
    auto find = [&](std::uint32_t id) -> const std::vector<std::uint32_t>* {
        auto it = catalogs.summons.find(id);
        return it == catalogs.summons.end() ? nullptr : &it->second;
    };
    if (auto hit = find(template_id))
        return hit;
    // The lower bound keeps the unsigned subtraction from wrapping.
    if (template_id >= 10'000)
        if (auto hit = find(template_id - 10'000))
            return hit;
    if (template_id >= 2'330'000 && template_id <= 2'399'999)
        return find(template_id - 30'000);
    return nullptr;
}

void apply_entity_appears(PetTracker& tracker, Payload payload)
{
    const auto entity = parse_entity_appear(payload);
    if (!entity || entity->owner)
        return;
    const auto* pets = summon_pets(catalogs_of(tracker), entity->template_id);
    // At the cap, appearances are ignored until entities leave or the zone changes.
    if (!pets || tracker.nearby.size() >= max_nearby_entities)
        return;
    // Keyed by entity, so one that appears again replaces its entry and is not counted twice.
    auto [it, inserted] = tracker.nearby.insert_or_assign(entity->entity, *pets);
    if (inserted)
        tracker.view_changed = true;
}

void apply_entity_gone(PetTracker& tracker, Payload payload)
{
    const auto entity = read_entity_varint_pair(payload);
    // Only an entity that was being tracked changes the view.
    if (entity && tracker.nearby.erase(entity->first) > 0)
        tracker.view_changed = true;
}

// Searches the payload at every byte offset instead of parsing it: a hit is a known item id
// followed by an 8-byte value of exactly 1. Each try needs 12 bytes, so a 20-byte payload has 9
// offsets to test.
void apply_pet_items(PetTracker& tracker, Payload payload)
{
    const auto& items = catalogs_of(tracker).pet_items;
    std::vector<std::uint32_t> offered;
    for (std::size_t j = 0; j + 11 < payload.size(); ++j) {
        auto it = items.find(*u32_at(payload, j));
        if (it == items.end() || u64_at(payload, j + 4) != 1)
            continue;
        // Items that give the same pet are listed once, in order of first appearance.
        if (std::find(offered.begin(), offered.end(), it->second) == offered.end())
            offered.push_back(it->second);
    }
    // Each non-empty offer gets a new number, even if it repeats the last one; an empty result
    // clears the list and keeps the number.
    if (!offered.empty()) {
        tracker.shop = std::move(offered);
        ++tracker.shop_number;
        tracker.view_changed = true;
    } else if (!tracker.shop.empty()) {
        tracker.shop.clear();
        tracker.view_changed = true;
    }
}

// Relies on build_pet_entry setting `prah` just for a known level below the top. A pet of unknown
// level does not count as being at the top.
bool at_top_level(const PetEntry& entry) { return entry.level && !entry.prah; }

} // namespace

const PetCatalogs& compiled_pet_catalogs()
{
    static const PetCatalogs catalogs{load_pet_catalog(), load_summon_pet_table(), load_pet_item_table()};
    return catalogs;
}

// This also bounds the index into `thresholds`, so it must not exceed that array's five entries.
std::uint8_t pet_top_level(bool region_flag) { return region_flag ? 5 : 3; }

std::optional<std::uint32_t> pet_threshold(std::uint8_t level, bool region_flag)
{
    if (level >= pet_top_level(region_flag))
        return std::nullopt;
    return thresholds[level];
}

void apply_pet_message(PetTracker& tracker, std::uint16_t code, Payload payload)
{
    switch (code) {
    case kod::pet_collection: apply_collection(tracker, payload); break;
    case kod::pet_souls: apply_souls_gained(tracker, payload); break;
    case kod::zone_change: apply_zone_change(tracker, payload); break;
    case kod::entity_appear: apply_entity_appears(tracker, payload); break;
    case kod::entity_gone: apply_entity_gone(tracker, payload); break;
    case kod::pet_item: apply_pet_items(tracker, payload); break;
    // Other codes are ignored, so the caller need not filter messages.
    default: break;
    }
}

void install_pet_collection(PetTracker& tracker, PetCollection collection)
{
    // A collection already known wins over the one handed in, and an empty one counts as having
    // none.
    if (tracker.collection_known || collection.empty())
        return;
    tracker.collection = std::move(collection);
    // Emptying the pending souls while taking them ensures that they are added once.
    auto pending = std::exchange(tracker.pending_souls, {});
    for (const auto& [id, souls] : pending) {
        PetProgress* pet = entry_for(tracker.collection, id);
        if (!pet)
            continue;
        pet->souls = saturating_add(pet->souls, souls);
        climb(*pet, tracker.region_flag);
    }
    tracker.collection_known = true;
    tracker.view_changed = true;
    tracker.from_file = true;
}

void set_pet_region_flag(PetTracker& tracker, bool region_flag)
{
    if (tracker.region_flag == region_flag)
        return;
    tracker.region_flag = region_flag;
    // The flag moves the top level, and with it the prices, lists and totals in the view.
    tracker.view_changed = true;
}

// The level stays empty while the collection is unknown, but is 0 when the collection is known and
// lacks the pet. Without a collection, the souls are those gained so far.
PetEntry build_pet_entry(const PetTracker& tracker, std::uint32_t pet_id)
{
    PetEntry entry;
    entry.id = pet_id;
    if (tracker.collection_known) {
        PetProgress progress;
        if (auto it = tracker.collection.find(pet_id); it != tracker.collection.end())
            progress = it->second;
        entry.level = progress.level;
        entry.souly = progress.souls;
    } else if (auto it = tracker.pending_souls.find(pet_id); it != tracker.pending_souls.end()) {
        entry.souly = it->second;
    }
    const auto& pets = catalogs_of(tracker).pets;
    if (auto it = pets.find(pet_id); it != pets.end()) {
        entry.nazev = it->second.nazev;
        if (it->second.ikona)
            entry.ikona = "/ikony-petu/" + *it->second.ikona;
        entry.rod = it->second.rod;
    }
    if (entry.level) {
        if (auto need = pet_threshold(*entry.level, tracker.region_flag)) {
            entry.prah = need;
            // Sums the prices of the remaining levels and takes off the souls in hand: level 1
            // with 10 souls and top level 3 gives 25 + 75 - 10 = 90. The comparison keeps the
            // subtraction from going below zero.
            std::uint64_t to_top = 0;
            for (std::uint8_t l = *entry.level; l < pet_top_level(tracker.region_flag); ++l)
                to_top += thresholds[l];
            entry.do_max = static_cast<std::uint32_t>(to_top > entry.souly ? to_top - entry.souly : 0);
        }
    }
    return entry;
}

PetView build_pet_view(const PetTracker& tracker)
{
    const auto& catalog = catalogs_of(tracker).pets;
    const std::uint8_t top = pet_top_level(tracker.region_flag);
    PetView view;

    // Takes the three newest pets that are not at the top level; `recent` holds more than three so
    // that skipped ones can be made up for.
    for (std::uint32_t id : tracker.recent) {
        if (view.posledni.size() == 3)
            break;
        PetEntry entry = build_pet_entry(tracker, id);
        if (!at_top_level(entry))
            view.posledni.push_back(std::move(entry));
    }

    if (tracker.collection_known) {
        // The set gives the lists below ascending ids.
        std::set<std::uint32_t> catalog_ids;
        for (const auto& [id, pet] : catalog)
            catalog_ids.insert(id);
        for (std::uint32_t id : catalog_ids) {
            auto it = tracker.collection.find(id);
            if (it == tracker.collection.end() || it->second.level == 0)
                view.chybi.push_back(build_pet_entry(tracker, id));
        }
        // Pets the collection has but the catalog lacks are included too. A missing pet counts as
        // below the top, so it appears in both `chybi` and `ne_max`.
        std::set<std::uint32_t> all_ids = catalog_ids;
        for (const auto& [id, pet] : tracker.collection)
            all_ids.insert(id);
        for (std::uint32_t id : all_ids) {
            auto it = tracker.collection.find(id);
            if (it == tracker.collection.end() || it->second.level < top)
                view.ne_max.push_back(build_pet_entry(tracker, id));
        }
    }

    std::map<std::uint32_t, std::uint32_t> counts;
    for (const auto& [entity, pets] : tracker.nearby)
        for (std::uint32_t id : pets)
            ++counts[id];
    for (const auto& [id, count] : counts) {
        PetEntry entry = build_pet_entry(tracker, id);
        // Pets known to be at the top are left out; those of unknown level stay.
        if (entry.level && *entry.level >= top)
            continue;
        view.okoli.push_back(PetNearby{std::move(entry), count});
    }
    // Pets at level 0 come first, then those more monsters can give, then the lower id. A level 0
    // pet with 1 monster precedes a level 2 pet with 4. An unknown level does not equal 0, so it
    // earns no priority.
    std::stable_sort(view.okoli.begin(), view.okoli.end(), [](const PetNearby& a, const PetNearby& b) {
        const bool a_new = a.pet.level == std::uint8_t{0};
        const bool b_new = b.pet.level == std::uint8_t{0};
        if (a_new != b_new)
            return a_new;
        if (a.monster != b.monster)
            return a.monster > b.monster;
        return a.pet.id < b.pet.id;
    });

    for (std::uint32_t id : tracker.shop) {
        PetEntry entry = build_pet_entry(tracker, id);
        std::optional<std::uint32_t> purchases;
        // Five souls per purchase, rounded up: 12 missing souls take 3 purchases. A pet at the top
        // or of unknown level gets no number.
        if (entry.do_max)
            purchases = *entry.do_max / 5 + (*entry.do_max % 5 != 0 ? 1 : 0);
        view.obchod.push_back(PetShopEntry{std::move(entry), purchases});
    }

    view.obchod_cislo = tracker.shop_number;
    view.znama = tracker.collection_known;
    view.z_pameti = tracker.from_file;
    view.mapa = tracker.zone;
    view.abyss = tracker.zone && (*tracker.zone == 20 || *tracker.zone == 23);
    for (const auto& [id, pet] : tracker.collection) {
        if (pet.level >= 1)
            ++view.mam;
        if (pet.level >= top)
            ++view.na_max;
    }
    // A fixed total, not the size of the catalog.
    view.sbirka_celkem = tracker.region_flag ? 300 : 200;
    return view;
}

std::optional<PetView> take_pet_view(PetTracker& tracker)
{
    if (!tracker.view_changed)
        return std::nullopt;
    // Lowered before building, so one change yields one view and the next call returns none until
    // something changes again.
    tracker.view_changed = false;
    return build_pet_view(tracker);
}

} // namespace zv
