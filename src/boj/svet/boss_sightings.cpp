/*
 * Keeps the list of boss kills and appearances in the world snapshot, fed by three kinds of
 * message. Appear messages link an entity to its npc id, so that a later gone message, which names
 * just the entity, can be traced to a boss. Kills and spawns then go through one entry per npc id,
 * with the newest recorded time at the front. A recorded change re-sorts the list and flags the
 * world for display and saving.
 */
#include "boj/svet/boss_sightings.hpp"

#include "boj/zpravy/readers.hpp"

#include <algorithm>

namespace zv {
namespace {

// A negative time becomes 0; a plain cast would wrap to a huge value and put the boss on top of
// the list.
std::uint64_t record_time(std::int64_t time) { return time > 0 ? static_cast<std::uint64_t>(time) : 0; }

// The later of the last recorded kill and appearance, or 0 when there is neither.
std::uint64_t sort_key(const BossPozorovani& b)
{
    std::uint64_t key = 0;
    if (!b.zabit_ms.empty())
        key = b.zabit_ms.front();
    if (!b.objevil_ms.empty())
        key = std::max(key, b.objevil_ms.front());
    return key;
}

void push_time(std::vector<std::uint64_t>& times, std::uint64_t time)
{
    times.insert(times.begin(), time);
    if (times.size() > kMaxBossTimes)
        times.resize(kMaxBossTimes);
}

// Sorting moves the entries, so a pointer from boss_entry_for_npc is stale after this call; it has
// to come last.
void mark_sighting(WorldPart& world, std::uint64_t time)
{
    sort_boss_list(world.snapshot.bossove);
    world.snapshot.zmeneno_ms = time;
    world.view_changed = true;
    world.save_wanted = true;
}

} // namespace

std::optional<std::string> boss_name_by_npc_id(const WorldPart& world, std::uint32_t npc_id)
{
    return world.lookups->boss_name_by_npc_id(npc_id);
}

// Finds or appends the entry; null when the npc id has no boss name. The pointer holds until the
// list grows or is sorted.
BossPozorovani* boss_entry_for_npc(WorldPart& world, std::uint32_t npc_id)
{
    auto name = boss_name_by_npc_id(world, npc_id);
    if (!name)
        return nullptr;
    auto& bosses = world.snapshot.bossove;
    auto it = std::find_if(bosses.begin(), bosses.end(), [&](const BossPozorovani& b) { return b.druh == npc_id; });
    if (it != bosses.end())
        return &*it;
    bosses.push_back({npc_id, std::move(*name), {}, {}, std::nullopt});
    return &bosses.back();
}

void record_boss_kill(WorldPart& world, std::uint32_t npc_id, std::uint64_t time)
{
    BossPozorovani* entry = boss_entry_for_npc(world, npc_id);
    if (!entry)
        return;
    // Several messages report the same kill; replayed older ones fall in the window too.
    if (!entry->zabit_ms.empty()) {
        const std::uint64_t last = entry->zabit_ms.front();
        // Subtracts the smaller from the larger, since an older replayed time would wrap the
        // unsigned difference.
        const std::uint64_t apart = time > last ? time - last : last - time;
        if (apart < kSameKillWindowMs)
            return;
    }
    push_time(entry->zabit_ms, time);
    mark_sighting(world, time);
}

void record_boss_spawn(WorldPart& world, std::uint32_t npc_id, std::uint64_t time)
{
    BossPozorovani* entry = boss_entry_for_npc(world, npc_id);
    if (!entry)
        return;
    // The interval runs from a kill to the first appearance after it. A kill at 1,000,000 and a
    // spawn at 4,600,000 give 3,600,000 ms; another sighting at 5,000,000 leaves that alone. This
    // must precede push_time, which replaces the front that is compared.
    if (!entry->zabit_ms.empty()) {
        const std::uint64_t kill = entry->zabit_ms.front();
        if (time > kill && (entry->objevil_ms.empty() || entry->objevil_ms.front() < kill))
            entry->interval_ms = time - kill;
    }
    push_time(entry->objevil_ms, time);
    mark_sighting(world, time);
}

void sort_boss_list(std::vector<BossPozorovani>& bosses)
{
    std::stable_sort(bosses.begin(), bosses.end(),
                     [](const BossPozorovani& a, const BossPozorovani& b) { return sort_key(a) > sort_key(b); });
    // After the sort the entries past the limit are those with the oldest times.
    if (bosses.size() > kMaxBossEntries)
        bosses.resize(kMaxBossEntries);
}

void handle_npc_killed(WorldPart& world, Payload p, std::int64_t time)
{
    // The exact length guarantees that the four-byte read at offset 0 succeeds, as its result is
    // dereferenced unchecked.
    if (p.size() != 4)
        return;
    record_boss_kill(world, *u32_at(p, 0), record_time(time));
}

void handle_boss_appear(WorldPart& world, BossEntityMap& entities, Payload p)
{
    auto appearance = parse_entity_appear(p);
    if (!appearance || !boss_name_by_npc_id(world, appearance->template_id))
        return;
    // Bounds the map by forgetting all links at once; gone messages for forgotten entities are
    // then ignored.
    if (entities.size() >= kMaxBossEntities)
        entities.clear();
    entities[appearance->entity] = appearance->template_id;
}

void handle_boss_gone(WorldPart& world, BossEntityMap& entities, Payload p, std::int64_t time)
{
    auto gone = read_entity_varint_pair(p);
    if (!gone)
        return;
    auto it = entities.find(gone->first);
    if (it == entities.end())
        return;
    // Copied out first, because erasing invalidates the iterator.
    const std::uint32_t npc_id = it->second;
    entities.erase(it);
    // The link is dropped for any reason, but just the value 3 counts as a kill. If the kill was
    // also reported directly, the same-kill window merges the two.
    if (gone->second == 3)
        record_boss_kill(world, npc_id, record_time(time));
}

} // namespace zv
