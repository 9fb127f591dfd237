/*
 * Tracks the buffs on the player's own character from game messages and turns them into rows for
 * display. apply_buff_message is the entry: applied and removed messages change `live` by
 * instance, own-character messages bring a list timed by the server clock, and item uses teach
 * which item gives an unknown buff. Own buffs of a minute or more, skills aside, are also copied
 * to `remembered`, from which missing ones return as estimates. An own-character list is used only
 * after a server-time message has given the offset. Changes raise view_changed, which
 * take_buff_view clears; expiry is a separate call.
 */
#include "boj/buffy/buff_tracker.hpp"

#include "boj/katalogy/pristup.hpp"
#include "boj/zpravy/dispatch.hpp"
#include "boj/zpravy/fight_context.hpp"
#include "boj/zpravy/normalizace.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace zv {

namespace {

// Real instances lie below 2^31; keys from there on are left to no_instance_key, so both kinds
// share `live` without clashing.
constexpr std::uint64_t instance_limit = 0x8000'0000u;
constexpr std::uint64_t min_duration_ms = 1000;
constexpr std::uint64_t remember_from_ms = 60'000;
constexpr std::uint64_t expiry_grace_ms = 2000;
constexpr std::uint16_t item_use_subtype = 772;

SkillNameAndIcon compiled_skill(std::uint32_t key) { return skill_name_and_icon(key); }

bool in_range(std::uint32_t id, std::uint32_t low, std::uint32_t high) { return id >= low && id <= high; }
bool is_skill_buff(std::uint32_t id) { return in_range(id, 100'000'000, 199'999'999); }
bool is_item_buff(std::uint32_t id) { return in_range(id, 20'000'000, 22'999'999); }

std::uint64_t clamp_time(std::int64_t time) { return time > 0 ? static_cast<std::uint64_t>(time) : 0; }

// How long after `earlier` the message came; a message before it counts as 0.
std::uint64_t elapsed_since(std::uint64_t earlier, std::uint64_t now) { return now > earlier ? now - earlier : 0; }

// Near the maximum a plain sum would wrap to a small number, and a buff with a far end would look
// expired at once.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

const BuffCatalogs& catalogs_of(const BuffTracker& tracker)
{
    return tracker.catalogs ? *tracker.catalogs : compiled_buff_catalogs();
}

// The own character as this tracker knows it: the fight's own entity, else
// what the tracker inferred itself. Both are normalised.
std::optional<std::uint64_t> own_id(const BuffTracker& tracker, const FightContext& fight)
{
    return fight.own_entity ? fight.own_entity : tracker.fallback_own_id;
}

// Infers the own character while the fight does not know it: a target that cast the buff on itself
// within a second of an item use is taken as the player, if the buff is an item's or in the
// catalog. With the item used at 5000, a buff at 5900 qualifies and one at 6001 does not.
void note_fallback_own_id(BuffTracker& tracker, const BuffCatalogs& catalogs, const FightContext& fight,
                          Payload payload, std::uint64_t now)
{
    if (fight.own_entity || !tracker.last_item_use_ms)
        return;
    const auto header = read_buff_header(payload, true);
    if (!header || elapsed_since(*tracker.last_item_use_ms, now) > 1000)
        return;
    const std::uint64_t target = normalize_entity_id(header->target);
    if (target != normalize_entity_id(header->caster))
        return;
    if (is_item_buff(header->buff_id) || catalogs.buffs.contains(header->buff_id))
        tracker.fallback_own_id = target;
}

void apply_server_time(BuffTracker& tracker, Payload payload, std::int64_t time)
{
    if (payload.size() != 8)
        return;
    const auto server = u64_at(payload, 0);
    std::int64_t offset = 0;
    // An extreme server value could overflow the subtraction; such a message, like one more than a
    // day off, leaves the earlier offset in force. Server 1000500 against local 1000000 gives 500.
    if (__builtin_sub_overflow(static_cast<std::int64_t>(*server), time, &offset))
        return;
    if (offset > 86'400'000 || offset < -86'400'000)
        return;
    tracker.server_offset_ms = offset;
}

void apply_item_use(BuffTracker& tracker, const BuffCatalogs& catalogs, Payload payload, std::uint64_t now)
{
    if (payload.size() < 14 || u16_at(payload, 0) != item_use_subtype)
        return;
    // Only the 14-byte form opens the one-second window of note_fallback_own_id; a longer message
    // can still record a consumable below.
    if (payload.size() == 14)
        tracker.last_item_use_ms = now;
    const std::uint32_t item = *u32_at(payload, 10);
    if (catalogs.items.contains(item))
        tracker.last_consumable_use = std::pair{item, now};
}

void learn_consumable(BuffTracker& tracker, std::uint32_t buff_id, std::uint32_t item_id)
{
    auto it = tracker.learned.find(buff_id);
    if (it != tracker.learned.end()) {
        // A known buff gets the item used last; the flag is raised only on a real change, which
        // spares needless file writes.
        if (it->second != item_id) {
            it->second = item_id;
            tracker.learned_changed = true;
        }
        return;
    }
    // At the cap the whole map starts anew, with the pair just seen as its first entry.
    if (tracker.learned.size() >= max_learned_consumables)
        tracker.learned.clear();
    tracker.learned.emplace(buff_id, item_id);
    tracker.learned_changed = true;
}

// Takes in one buff put on the own character. Nothing happens while the own id is unknown, as the
// target cannot be compared. The header's instance is the key, so a refreshed buff overwrites its
// earlier entry.
void apply_buff_applied(BuffTracker& tracker, const BuffCatalogs& catalogs, const FightContext& fight,
                        Payload payload, bool with_marker, std::uint64_t now)
{
    const auto own = own_id(tracker, fight);
    const auto header = read_buff_header(payload, with_marker);
    if (!own || !header || normalize_entity_id(header->target) != *own)
        return;

    const std::uint32_t key = header->instance;
    const std::uint64_t limit = buff_memory_limit_ms(header->buff_id, catalogs.buffs);
    // A duration outside the span from 1 second to the buff's limit is not kept, and an earlier
    // entry with this instance goes too. The signed test comes first, so a negative duration never
    // reaches the unsigned cast.
    if (header->duration_ms < static_cast<std::int64_t>(min_duration_ms)
        || static_cast<std::uint64_t>(header->duration_ms) > limit) {
        if (tracker.live.erase(key) > 0)
            tracker.view_changed = true;
        return;
    }
    if (tracker.live.size() >= max_live_buff_keys && !tracker.live.contains(key))
        return;

    const bool own_cast = normalize_entity_id(header->caster) == *own;
    // A buff that neither the skill range nor the catalog explains is put down to a consumable
    // used at most 1000 ms before.
    if (!is_skill_buff(header->buff_id) && own_cast && !catalogs.buffs.contains(header->buff_id)
        && tracker.last_consumable_use && elapsed_since(tracker.last_consumable_use->second, now) <= 1000)
        learn_consumable(tracker, header->buff_id, tracker.last_consumable_use->first);

    // The real instance replaces an entry kept without one, or the buff would stand in `live`
    // twice.
    tracker.live.erase(no_instance_key(header->buff_id));
    const auto duration = static_cast<std::uint64_t>(header->duration_ms);
    LiveBuff& stored = tracker.live[key];
    stored = LiveBuff{duration, saturating_add(now, duration), header->buff_id, own_cast, false, header->passive};
    remember_buff(tracker, stored);
    tracker.view_changed = true;
}

void apply_buff_removed(BuffTracker& tracker, const FightContext& fight, Payload payload)
{
    const auto own = own_id(tracker, fight);
    std::size_t pos = 0;
    const auto target = read_varint(payload, pos);
    if (!own || !target || normalize_entity_id(*target) != *own)
        return;
    if (u16_at(payload, pos) != 1)
        return;
    pos += 2;
    const auto instance = read_varint(payload, pos);
    // An instance from 2^31 on would name a no-instance key of another buff.
    if (!instance || *instance >= instance_limit)
        return;
    auto it = tracker.live.find(static_cast<std::uint32_t>(*instance));
    if (it == tracker.live.end())
        return;
    const LiveBuff removed = it->second;
    tracker.live.erase(it);
    // A buff that was taken off must also leave the memory, or restore_remembered would bring it
    // back as an estimate.
    if (removed.vlastni && !is_skill_buff(removed.buff_id) && removed.duration_ms >= remember_from_ms
        && tracker.remembered.erase(removed.buff_id) > 0)
        tracker.remembered_changed = true;
    tracker.view_changed = true;
}

// One entry found in an own-character message. Kind 16 carries neither instance nor caster, so
// both stay empty; an empty caster later counts as the own character.
struct ListedBuff {
    std::optional<std::uint32_t> instance;
    std::uint32_t buff_id = 0;
    std::uint64_t duration_ms = 0;
    std::uint64_t end_server_ms = 0;
    std::optional<std::uint64_t> caster;
    bool passive = false;
};

// One candidate entry at `p`, with the position where the scan goes on after it.
std::optional<std::pair<ListedBuff, std::size_t>> read_listed_buff(Payload payload, std::size_t p)
{
    // Kind 16 takes 22 bytes: the kind, one skipped byte and 20 bytes of fields. Kinds 17 to 19
    // have a varint instance in place of the skipped byte, so their length varies. The caller
    // makes sure that 22 bytes are there, which covers kind 16 but not a longer instance, hence
    // the extra bound check.
    const std::uint8_t kind = payload[p];
    ListedBuff entry;
    std::size_t fields = 0;
    std::size_t end = 0;
    if (kind == 16) {
        fields = p + 2;
        end = p + 22;
    } else if (kind >= 17 && kind <= 19) {
        std::size_t pos = p + 1;
        const auto instance = read_varint(payload, pos);
        if (!instance || *instance >= instance_limit || pos + 20 > payload.size())
            return std::nullopt;
        entry.instance = static_cast<std::uint32_t>(*instance);
        fields = pos;
        end = pos + 20;
        // `end` stays before the caster, so the scan goes on over the caster's bytes.
        std::size_t caster_pos = end;
        entry.caster = read_varint(payload, caster_pos);
    } else {
        return std::nullopt;
    }
    entry.buff_id = *u32_at(payload, fields);
    const auto duration = static_cast<std::int64_t>(*u64_at(payload, fields + 4));
    if (duration < 0)
        return std::nullopt;
    entry.duration_ms = static_cast<std::uint64_t>(duration);
    entry.end_server_ms = *u64_at(payload, fields + 12);
    entry.passive = kind == 17;
    return std::pair{entry, end};
}

// Filters chance matches of the byte scan. The remaining time may exceed the duration by at most
// 5000 ms: with a duration of 60000 at server time 1000000, the end must be above 1000000 and at
// most 1065000. The end is compared with the clock first, so the subtraction cannot wrap.
bool acceptable_listed_buff(const ListedBuff& entry, const BuffCatalogs& catalogs, std::uint64_t server_now)
{
    if (entry.buff_id == 0 || entry.duration_ms < min_duration_ms
        || entry.duration_ms > buff_memory_limit_ms(entry.buff_id, catalogs.buffs))
        return false;
    if (entry.end_server_ms <= server_now)
        return false;
    return entry.end_server_ms - server_now <= entry.duration_ms + 5000;
}

std::vector<ListedBuff> scan_listed_buffs(Payload payload, const BuffCatalogs& catalogs, std::uint64_t server_now)
{
    std::vector<ListedBuff> found;
    if (payload.size() < 22)
        return found;
    std::size_t p = 0;
    // The entries' positions are not known, so the scan tries one byte after another as a start. A
    // miss moves on by one byte; a hit jumps past the entry, so its fields are not read again as
    // another one.
    while (p + 22 <= payload.size()) {
        const auto candidate = read_listed_buff(payload, p);
        if (candidate && acceptable_listed_buff(candidate->first, catalogs, server_now)) {
            found.push_back(candidate->first);
            p = candidate->second;
        } else {
            ++p;
        }
    }
    return found;
}

void apply_listed_buff(BuffTracker& tracker, const ListedBuff& entry, std::uint64_t own, std::uint64_t now,
                       std::uint64_t server_now)
{
    const bool own_cast = !entry.caster || normalize_entity_id(*entry.caster) == own;
    // Carries the remaining time over to the local clock: end 65000 at server time 5000 leaves
    // 60000, so at local 1000 the buff ends at 61000.
    const std::uint64_t end = saturating_add(now, entry.end_server_ms - server_now);
    if (entry.instance) {
        tracker.live.erase(no_instance_key(entry.buff_id));
        LiveBuff& stored = tracker.live[*entry.instance];
        stored = LiveBuff{entry.duration_ms, end, entry.buff_id, own_cast, false, entry.passive};
        remember_buff(tracker, stored);
        return;
    }
    // An entry without an instance refreshes a live one of the same buff that has its instance,
    // keeping its key and `vlastni`; only if none exists does it get a no-instance key.
    for (auto& [key, live] : tracker.live) {
        if (key < instance_limit && live.buff_id == entry.buff_id) {
            live.duration_ms = entry.duration_ms;
            live.end_ms = end;
            live.odhad = false;
            live.pasivni = entry.passive;
            remember_buff(tracker, live);
            return;
        }
    }
    LiveBuff& stored = tracker.live[no_instance_key(entry.buff_id)];
    stored = LiveBuff{entry.duration_ms, end, entry.buff_id, own_cast, false, entry.passive};
    remember_buff(tracker, stored);
}

void restore_remembered(BuffTracker& tracker, const std::vector<ListedBuff>& listed, std::uint64_t now)
{
    // A remembered buff that the list does not mention and that has not run out is kept as an
    // estimate: `odhad` is set on its live entry, or a new one is made from the memory if there is
    // room. The memory itself is only read here, so the loop over it stays valid.
    for (const auto& [remembered_id, memory] : tracker.remembered) {
        const std::uint32_t buff_id = remembered_id;
        const bool mentioned =
            std::any_of(listed.begin(), listed.end(), [&](const ListedBuff& e) { return e.buff_id == buff_id; });
        if (mentioned || memory.konec_ms <= now)
            continue;
        auto carrier = std::find_if(tracker.live.begin(), tracker.live.end(),
                                    [&](const auto& entry) { return entry.second.buff_id == buff_id; });
        if (carrier != tracker.live.end()) {
            if (!carrier->second.odhad) {
                carrier->second.odhad = true;
                tracker.view_changed = true;
            }
        } else if (tracker.live.size() < max_live_buff_keys) {
            tracker.live[no_instance_key(buff_id)] =
                LiveBuff{memory.trvani_ms, memory.konec_ms, buff_id, true, true, false};
            tracker.view_changed = true;
        }
    }
}

void apply_own_character(BuffTracker& tracker, const BuffCatalogs& catalogs, const FightContext& fight,
                         Payload payload, std::int64_t time)
{
    // The list's ends are server times, so they cannot be used before an offset is known. The
    // inferred own id is not enough here; the fight must know the character.
    if (!tracker.server_offset_ms || !fight.own_entity || payload.empty())
        return;
    std::size_t pos = 0;
    const auto target = read_varint(payload, pos);
    if (!target || normalize_entity_id(*target) != *fight.own_entity)
        return;
    const std::uint64_t now = clamp_time(time);
    std::int64_t server = 0;
    if (__builtin_add_overflow(time, *tracker.server_offset_ms, &server))
        server = time > 0 ? INT64_MAX : 0;
    const std::uint64_t server_now = clamp_time(server);

    const std::vector<ListedBuff> listed = scan_listed_buffs(payload, catalogs, server_now);
    for (const ListedBuff& entry : listed) {
        const std::uint32_t key = entry.instance ? *entry.instance : no_instance_key(entry.buff_id);
        if (tracker.live.size() >= max_live_buff_keys && !tracker.live.contains(key))
            break;
        apply_listed_buff(tracker, entry, *fight.own_entity, now, server_now);
        tracker.view_changed = true;
    }
    restore_remembered(tracker, listed, now);
}

// The learned item's group goes before the id ranges; a group not named here falls through to
// them. The narrow ranges must stand before the general item test: 21650000 is jidlo, while
// 21700000 matches none of them and becomes predmet.
std::optional<std::string> group_of(std::uint32_t buff_id, const Predmet* learned)
{
    if (learned && learned->skupina) {
        if (*learned->skupina == "J\u00eddlo")
            return "jidlo";
        if (*learned->skupina == "Svitky")
            return "svitek";
        if (*learned->skupina == "Lektvary")
            return "lektvar";
    }
    if (in_range(buff_id, 21'600'000, 21'699'999))
        return "jidlo";
    if (in_range(buff_id, 20'110'000, 20'119'999))
        return "lektvar";
    if (in_range(buff_id, 22'100'000, 22'199'999))
        return "svitek";
    if (is_item_buff(buff_id))
        return "predmet";
    return std::nullopt;
}

BuffViewRow make_row(const BuffTracker& tracker, const BuffCatalogs& catalogs, const LiveBuff& buff,
                     std::uint64_t now)
{
    const std::uint32_t b = buff.buff_id;
    const BuffKatalog* catalog = nullptr;
    if (auto it = catalogs.buffs.find(b); it != catalogs.buffs.end())
        catalog = &it->second;
    const Predmet* learned = nullptr;
    if (auto l = tracker.learned.find(b); l != tracker.learned.end())
        if (auto it = catalogs.items.find(l->second); it != catalogs.items.end())
            learned = &it->second;
    std::optional<std::uint32_t> skill_key;
    SkillNameAndIcon skill;
    if (is_skill_buff(b)) {
        // 123456789 gives 1234 and then 12340000: the integer division drops the last five digits.
        skill_key = b / 100'000 * 10'000;
        skill = catalogs.skill(*skill_key);
    }

    BuffViewRow row;
    // The catalog goes before the learned item, and that before the skill. Name and icon below use
    // the same order, each on its own, so a catalog name can come with a learned item's icon.
    if (catalog)
        row.klic = "p:" + catalog->nazev;
    else if (learned)
        row.klic = "p:" + learned->nazev;
    else if (skill_key)
        row.klic = "s:" + std::to_string(*skill_key);
    else
        row.klic = "b:" + std::to_string(b);

    if (catalog)
        row.nazev = catalog->nazev;
    else if (learned)
        row.nazev = learned->nazev;
    else
        row.nazev = skill.name;

    if (catalog && catalog->ikona)
        row.ikona = "/ikony-buffu/" + *catalog->ikona;
    else if (learned && learned->ikona)
        row.ikona = "/ikony-buffu/" + *learned->ikona;
    else
        row.ikona = skill.icon;

    row.druh = catalog ? catalog->druh : std::nullopt;
    row.skupina = group_of(b, learned);
    row.zbyva_ms = buff.end_ms > now ? buff.end_ms - now : 0;
    row.konec_ms = buff.end_ms;
    row.trvani_ms = buff.duration_ms;
    row.id = b;
    row.vlastni = buff.vlastni;
    row.odhad = buff.odhad;
    row.pasivni = buff.pasivni;
    return row;
}

} // namespace

const BuffCatalogs& compiled_buff_catalogs()
{
    static const BuffCatalogs catalogs{load_buff_catalog(), load_item_catalog(), &compiled_skill};
    return catalogs;
}

// Reads the varint target, the marker byte 0x01 if asked for, a kind byte, the varint instance,
// then the 4-byte buff id and the 8-byte duration. The next 8 bytes are skipped, so the caster
// starts 20 bytes after the instance. A header without a readable caster is refused as a whole.
std::optional<OwnBuffHeader> read_buff_header(Payload payload, bool with_marker)
{
    std::size_t pos = 0;
    const auto target = read_varint(payload, pos);
    if (!target)
        return std::nullopt;
    if (with_marker) {
        if (pos >= payload.size() || payload[pos] != 0x01)
            return std::nullopt;
        ++pos;
    }
    if (payload.size() - pos < 2)
        return std::nullopt;
    OwnBuffHeader header;
    header.target = *target;
    header.passive = payload[pos] == 17;
    ++pos;
    const auto instance = read_varint(payload, pos);
    if (!instance || *instance >= instance_limit)
        return std::nullopt;
    header.instance = static_cast<std::uint32_t>(*instance);
    const std::size_t q = pos;
    if (q + 12 > payload.size())
        return std::nullopt;
    header.buff_id = *u32_at(payload, q);
    header.duration_ms = static_cast<std::int64_t>(*u64_at(payload, q + 4));
    std::size_t caster_pos = q + 20;
    const auto caster = read_varint(payload, caster_pos);
    if (!caster)
        return std::nullopt;
    header.caster = *caster;
    return header;
}

bool is_catalog_buff(std::uint32_t buff_id)
{
    const Catalog<BuffKatalog>* catalog = peek_buff_catalog();
    return catalog && catalog->contains(buff_id);
}

std::uint64_t buff_memory_limit_ms(std::uint32_t buff_id, const Catalog<BuffKatalog>& buffs)
{
    // Four hours for item and catalog buffs, ten minutes for the rest.
    return is_item_buff(buff_id) || buffs.contains(buff_id) ? 14'400'000 : 600'000;
}

std::uint64_t buff_memory_limit_ms(std::uint32_t buff_id)
{
    return buff_memory_limit_ms(buff_id, load_buff_catalog());
}

void remember_buff(BuffTracker& tracker, const LiveBuff& buff)
{
    // Estimates come from this memory themselves and must not feed it; skills, buffs cast by
    // others and those under a minute are left out.
    if (!buff.vlastni || buff.odhad || is_skill_buff(buff.buff_id) || buff.duration_ms < remember_from_ms)
        return;
    const ZapamatovanyBuff memory{buff.duration_ms, buff.end_ms};
    auto [it, inserted] = tracker.remembered.try_emplace(buff.buff_id, memory);
    if (inserted || it->second != memory) {
        it->second = memory;
        tracker.remembered_changed = true;
    }
}

void apply_buff_message(BuffTracker& tracker, const FightContext& fight, std::uint16_t code, Payload payload,
                        std::int64_t time)
{
    const BuffCatalogs& catalogs = catalogs_of(tracker);
    const std::uint64_t now = clamp_time(time);
    switch (code) {
    case kod::server_time: apply_server_time(tracker, payload, time); break;
    case kod::item_use: apply_item_use(tracker, catalogs, payload, now); break;
    case kod::buff_applied_marked:
        // Goes first, so that the message that reveals the own character is already applied to it.
        note_fallback_own_id(tracker, catalogs, fight, payload, now);
        apply_buff_applied(tracker, catalogs, fight, payload, true, now);
        break;
    case kod::buff_applied: apply_buff_applied(tracker, catalogs, fight, payload, false, now); break;
    case kod::buff_removed: apply_buff_removed(tracker, fight, payload); break;
    case kod::own_character: apply_own_character(tracker, catalogs, fight, payload, time); break;
    default: break;
    }
}

bool expire_live_buffs(BuffTracker& tracker, std::uint64_t now)
{
    const auto gone =
        std::erase_if(tracker.live, [&](const auto& e) { return saturating_add(e.second.end_ms, expiry_grace_ms) <= now; });
    if (gone > 0)
        tracker.view_changed = true;
    return gone > 0;
}

bool expire_remembered_buffs(BuffTracker& tracker, std::uint64_t now)
{
    const auto gone = std::erase_if(tracker.remembered, [&](const auto& e) {
        return saturating_add(e.second.konec_ms, expiry_grace_ms) <= now;
    });
    if (gone > 0)
        tracker.remembered_changed = true;
    return gone > 0;
}

// The memory, the learned items and the server offset stay, so a later own-character message can
// bring long buffs back.
void forget_live_buffs(BuffTracker& tracker)
{
    tracker.live.clear();
    tracker.last_item_use_ms.reset();
    tracker.last_consumable_use.reset();
    tracker.view_changed = true;
}

// Points into `live`, so the map must not change until the rows are taken.
BuffRowIterator::BuffRowIterator(const BuffTracker& tracker, std::uint64_t now)
    : m_tracker(tracker), m_catalogs(catalogs_of(tracker)), m_now(now), m_at(tracker.live.begin())
{
}

std::optional<BuffViewRow> BuffRowIterator::next()
{
    if (m_at == m_tracker.live.end())
        return std::nullopt;
    BuffViewRow row = make_row(m_tracker, m_catalogs, m_at->second, m_now);
    ++m_at;
    return row;
}

std::optional<BuffViewRow> next_buff_view_row(BuffRowIterator& iterator) { return iterator.next(); }

BuffView build_buff_view(const BuffTracker& tracker, std::uint64_t now)
{
    BuffView rows;
    rows.reserve(tracker.live.size());
    BuffRowIterator it(tracker, now);
    while (auto row = next_buff_view_row(it))
        rows.push_back(std::move(*row));
    // Brings equal ids together with the latest end first, since unique keeps the first of each
    // run. Ends 9000 and 12000 for one id leave only the row with 12000.
    std::stable_sort(rows.begin(), rows.end(), [](const BuffViewRow& a, const BuffViewRow& b) {
        return a.id != b.id ? a.id < b.id : a.konec_ms > b.konec_ms;
    });
    rows.erase(std::unique(rows.begin(), rows.end(), [](const BuffViewRow& a, const BuffViewRow& b) { return a.id == b.id; }),
               rows.end());
    std::stable_sort(rows.begin(), rows.end(), [](const BuffViewRow& a, const BuffViewRow& b) {
        return a.zbyva_ms != b.zbyva_ms ? a.zbyva_ms < b.zbyva_ms : a.id < b.id;
    });
    return rows;
}

std::optional<BuffView> take_buff_view(BuffTracker& tracker, std::uint64_t now)
{
    // Gives a view once after a change and nothing until the next one, so the passing of time
    // alone does not cause a new view.
    if (!tracker.view_changed)
        return std::nullopt;
    tracker.view_changed = false;
    return build_buff_view(tracker, now);
}

} // namespace zv
