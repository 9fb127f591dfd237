/*
 * Keeps track of the worn equipment from inventory messages and turns differences into a list of
 * changes. Items and soulbind stats are keyed by serial while slots only point to serials, so a
 * slot can name an item whose record has not arrived yet. apply_equipment_message takes a
 * snapshot, lets one handler change the tracker and compares with a second snapshot; a full
 * inventory skips that comparison. take_equipment_view is the way out: it hands over a view only
 * when the changed flag is set or the shown name or server differs, and clears the flag.
 */
#include "boj/vybava/equipment_tracker.hpp"

#include "boj/zpravy/dispatch.hpp"
#include "boj/zpravy/fight_context.hpp"

namespace zv {

namespace {

constexpr std::uint8_t worn_container = 11;
constexpr std::uint8_t first_upper_slot = 41;
constexpr std::uint64_t max_listed_slots = 64;

// The upper bound also keeps the later cast of the 32-bit slot to 8 bits lossless.
bool is_worn(const EquipmentItem& item) { return item.container == worn_container && item.slot >= 1 && item.slot <= 60; }

// The map is keyed by slot, so this walks it; if two slots hold the same serial, the lowest slot
// wins.
std::optional<std::uint8_t> slot_of(const EquipmentTracker& tracker, std::uint64_t serial)
{
    for (const auto& [slot, s] : tracker.slots)
        if (s == serial)
            return slot;
    return std::nullopt;
}

// The span points into the tracker's own vector, so use it before that serial's stats are replaced
// or erased. A serial without stats gives an empty span.
std::span<const SoulbindStat> stats_of(const EquipmentTracker& tracker, std::uint64_t serial)
{
    auto it = tracker.soulbind.find(serial);
    if (it == tracker.soulbind.end())
        return {};
    return it->second;
}

template <typename Map>
void make_room(Map& map, const EquipmentTracker& tracker, std::uint64_t serial)
{
    if (map.size() < max_equipment_items || map.contains(serial))
        return;
    // Slots have 8-bit keys, so at most 256 serials survive this, far below the limit of 8192. A
    // serial already in the map skips the cleanup, as storing it adds no entry.
    std::erase_if(map, [&](const auto& e) { return !slot_of(tracker, e.first); });
    if (map.size() >= max_equipment_items)
        map.clear();
}

void store_item(EquipmentTracker& tracker, std::uint64_t serial, EquippedPiece piece)
{
    make_room(tracker.items, tracker, serial);
    tracker.items[serial] = piece;
}

void store_soulbind(EquipmentTracker& tracker, std::uint64_t serial, std::vector<SoulbindStat> stats)
{
    make_room(tracker.soulbind, tracker, serial);
    tracker.soulbind[serial] = std::move(stats);
}

void push_front(EquipmentTracker& tracker, EquipmentChange change)
{
    tracker.changes.insert(tracker.changes.begin(), std::move(change));
    if (tracker.changes.size() > max_equipment_changes)
        tracker.changes.resize(max_equipment_changes);
    tracker.changed = true;
}

void apply_full_inventory(EquipmentTracker& tracker, Payload payload)
{
    std::vector<EquipmentItem> items = read_equipment_items(payload);
    // A payload without a worn item is dropped before anything is cleared, so the known state
    // stays as it was.
    if (std::none_of(items.begin(), items.end(), is_worn))
        return;
    tracker.items.clear();
    tracker.soulbind.clear();
    tracker.slots.clear();
    for (EquipmentItem& item : items) {
        store_item(tracker, item.serial, EquippedPiece{item.item_id, item.level});
        if (item.soulbind)
            store_soulbind(tracker, item.serial, std::move(*item.soulbind));
    }
    for (const EquipmentItem& item : items)
        if (is_worn(item))
            tracker.slots[static_cast<std::uint8_t>(item.slot)] = item.serial;
    // No change entries are made here; the new number and the flag alone announce the replaced
    // state.
    ++tracker.change_counter;
    tracker.changed = true;
}

void apply_inventory_update(EquipmentTracker& tracker, Payload payload)
{
    for (EquipmentItem& item : read_equipment_items(payload)) {
        if (item.soulbind) {
            // The old stats are copied out first because store_soulbind overwrites them. A record
            // without a soulbind block leaves the stored stats alone.
            std::optional<std::vector<SoulbindStat>> old;
            if (auto it = tracker.soulbind.find(item.serial); it != tracker.soulbind.end())
                old = it->second;
            store_soulbind(tracker, item.serial, *item.soulbind);
            const auto slot = slot_of(tracker, item.serial);
            const auto known = tracker.items.find(item.serial);
            // An entry needs a piece already in a slot, earlier stats to compare with and the same
            // item id as before. This must run before store_item below, which would overwrite the
            // id being compared.
            if (slot && old && *old != *item.soulbind && known != tracker.items.end()
                && known->second.item_id == item.item_id) {
                push_front(tracker, EquipmentChange{tracker.change_counter + 1, *slot, EquipmentChangeKind::Soulbind,
                                                    equipment_stat_text(*slot, item.item_id, item.level, *old),
                                                    equipment_stat_text(*slot, item.item_id, item.level, *item.soulbind)});
                // Moves the number on at once, so changes found later in this message get the next
                // one: from counter 7 the soulbind entry is 8 and the entries of change_pass are
                // 9.
                ++tracker.change_counter;
            }
        }
        store_item(tracker, item.serial, EquippedPiece{item.item_id, item.level});
        if (is_worn(item))
            tracker.slots[static_cast<std::uint8_t>(item.slot)] = item.serial;
    }
}

void apply_item_level(EquipmentTracker& tracker, Payload payload)
{
    // The serial takes bytes 2 to 9 and the level byte 10, hence at least 11 bytes.
    if (payload.size() < 11)
        return;
    const std::uint64_t serial = *u64_at(payload, 2);
    const std::uint8_t level = payload[10];
    auto it = tracker.items.find(serial);
    if (it == tracker.items.end())
        return;
    const std::uint8_t old = it->second.level;
    it->second.level = level;
    // A different level is left to the snapshot comparison in apply_equipment_message. An equal
    // level would be invisible there, so its entry is made here.
    if (old != level)
        return;
    if (const auto slot = slot_of(tracker, serial))
        push_equipment_change(tracker, *slot, EquipmentChangeKind::Nevyslo, it->second, it->second);
}

void apply_slot_list(EquipmentTracker& tracker, Payload payload, bool upper)
{
    if (payload.size() < 4)
        return;
    std::size_t pos = 3;
    const auto count = read_varint(payload, pos);
    // The count is limited before it is multiplied, so the product cannot overflow. Each entry is
    // an 8-byte serial and a slot byte: a count of 2 needs 18 bytes after the count.
    if (!count || *count > max_listed_slots || payload.size() - pos < *count * 9)
        return;
    // Only the half this list describes is emptied: slots from 41 up for the upper list, those
    // below 41 otherwise. It comes after the checks, so a malformed list changes nothing, while a
    // count of 0 clears the half.
    std::erase_if(tracker.slots, [&](const auto& e) { return (e.first >= first_upper_slot) == upper; });
    for (std::uint64_t i = 0; i < *count; ++i, pos += 9)
        tracker.slots[payload[pos + 8]] = *u64_at(payload, pos);
}

// Compares slot by slot over the union of both snapshots. Equal id and level give no entry even if
// the serial differs. With the same id, a new level counts as Vylepseno or Snizeno only if the
// serial stayed; otherwise another piece took the slot and it is Vymena.
void change_pass(EquipmentTracker& tracker, const EquippedSnapshot& before, const EquippedSnapshot& after,
                 const std::map<std::uint8_t, std::uint64_t>& slots_before)
{
    auto same_serial = [&](std::uint8_t slot) {
        auto b = slots_before.find(slot);
        auto a = tracker.slots.find(slot);
        return b != slots_before.end() && a != tracker.slots.end() && b->second == a->second;
    };
    std::map<std::uint8_t, std::pair<std::optional<EquippedPiece>, std::optional<EquippedPiece>>> all;
    for (const auto& [slot, piece] : before)
        all[slot].first = piece;
    for (const auto& [slot, piece] : after)
        all[slot].second = piece;
    for (const auto& [slot, pair] : all) {
        const auto& [was, now] = pair;
        std::optional<EquipmentChangeKind> kind;
        if (was && now) {
            if (was->item_id != now->item_id)
                kind = EquipmentChangeKind::Vymena;
            else if (was->level != now->level)
                kind = !same_serial(slot)        ? EquipmentChangeKind::Vymena
                       : was->level < now->level ? EquipmentChangeKind::Vylepseno
                                                 : EquipmentChangeKind::Snizeno;
        } else if (was) {
            kind = EquipmentChangeKind::Sundano;
        } else if (!same_serial(slot)) {
            // With the same serial as before, the slot was already filled and only its item record
            // has now arrived, so nothing was put on.
            kind = EquipmentChangeKind::Nasazeno;
        }
        if (kind)
            push_equipment_change(tracker, slot, *kind, was, now);
    }
    // Raised once after the loop, so all entries of one pass share a number. The flag is set even
    // without an entry, since the shown slots did change.
    ++tracker.change_counter;
    tracker.changed = true;
}

} // namespace

void push_equipment_change(EquipmentTracker& tracker, std::uint8_t slot, EquipmentChangeKind kind,
                           std::optional<EquippedPiece> before, std::optional<EquippedPiece> after)
{
    EquipmentChange change;
    change.cislo = tracker.change_counter + 1;
    change.slot = slot;
    change.druh = kind;
    if (before)
        change.z = equipment_stat_text(slot, before->item_id, before->level, {});
    // The slots already hold the new state, so only this side can look up its stats by slot; the
    // earlier side is written without any.
    if (after) {
        std::span<const SoulbindStat> stats;
        if (auto it = tracker.slots.find(slot); it != tracker.slots.end())
            stats = stats_of(tracker, it->second);
        change.na = equipment_stat_text(slot, after->item_id, after->level, stats);
    }
    push_front(tracker, std::move(change));
}

// Slots whose serial has no item record are left out, so such a slot looks empty to the comparison
// and the view.
EquippedSnapshot equipped_snapshot(const EquipmentTracker& tracker)
{
    EquippedSnapshot snapshot;
    for (const auto& [slot, serial] : tracker.slots)
        if (auto it = tracker.items.find(serial); it != tracker.items.end())
            snapshot[slot] = it->second;
    return snapshot;
}

void apply_equipment_message(EquipmentTracker& tracker, std::uint16_t code, Payload payload)
{
    const EquippedSnapshot before = equipped_snapshot(tracker);
    // A copy, because the handlers change the slots in place and change_pass needs the old
    // serials.
    const auto slots_before = tracker.slots;
    switch (code) {
    case kod::full_inventory: apply_full_inventory(tracker, payload); return;
    case kod::inventory_changes: apply_inventory_update(tracker, payload); break;
    case kod::inventory_payload: apply_item_level(tracker, payload); break;
    case kod::equipment_a: apply_slot_list(tracker, payload, false); break;
    case kod::equipment_b: apply_slot_list(tracker, payload, true); break;
    default: return;
    }
    const EquippedSnapshot after = equipped_snapshot(tracker);
    if (after != before)
        change_pass(tracker, before, after, slots_before);
}

EquipmentView build_equipment_view(const EquipmentTracker& tracker)
{
    EquipmentView view;
    view.postava = tracker.shown_name;
    view.server = tracker.shown_server;
    // The snapshot's keys come from the slots, so at() always finds its entry.
    for (const auto& [slot, piece] : equipped_snapshot(tracker))
        view.sloty.push_back(equipment_stat_text(slot, piece.item_id, piece.level, stats_of(tracker, tracker.slots.at(slot))));
    view.zmeny = tracker.changes;
    view.cislo = tracker.change_counter;
    return view;
}

std::optional<EquipmentView> take_equipment_view(EquipmentTracker& tracker, const FightContext& fight)
{
    std::optional<std::string> name;
    if (fight.own_entity)
        if (auto it = fight.entity_names.find(*fight.own_entity); it != fight.entity_names.end())
            name = it->second;
    std::optional<std::uint16_t> server;
    if (fight.own_server_known)
        server = fight.own_server_word;
    // An own entity or name that is no longer known also counts as a difference and clears the
    // shown name.
    if (name != tracker.shown_name || server != tracker.shown_server) {
        tracker.shown_name = std::move(name);
        tracker.shown_server = server;
        tracker.changed = true;
    }
    if (!tracker.changed)
        return std::nullopt;
    tracker.changed = false;
    return build_equipment_view(tracker);
}

} // namespace zv
