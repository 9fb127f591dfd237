/*
 * Decodes world messages and folds them into the snapshot: abyss events, core owners, legion
 * messages, notices and rewards. Each handler checks the payload's layout and ranges first, and
 * drops a message that does not fit. The server time message supplies the offset by which later
 * abyss times are moved to the message clock, so times handled before it are stored unshifted.
 * Handlers report their work through the save and view flags, and boss notices also feed the boss
 * sighting log.
 */
#include "boj/svet/world_tracker.hpp"

#include "boj/svet/boss_sightings.hpp"
#include "spolecne/desitkove.hpp"
#include "spolecne/unicode.hpp"

#include <algorithm>
#include <limits>

namespace zv {
namespace {

// Wire times are arbitrary 64-bit values; their differences need more room.
__extension__ typedef __int128 I128;
__extension__ typedef unsigned __int128 U128;

// Abyss and core times outside this window are not the game's clock.
constexpr std::int64_t kEarliestServerMs = 1'700'000'000'000;
constexpr std::int64_t kLatestServerMs = 2'200'000'000'000; // exclusive
// Moves up to this much are the clocks' jitter, not a new value.
constexpr std::uint64_t kJitterMs = 2000;

// One marker byte, a 4-byte id, two single bytes and two 8-byte times.
constexpr std::size_t kAbyssRecordSize = 23;
// A 4-byte id, a 4-byte check number and one owner byte.
constexpr std::size_t kCoreRecordSize = 9;

// Message times are signed but stored unsigned, so a negative time becomes 0 instead of wrapping
// to a huge value.
std::uint64_t record_time(std::int64_t time) { return time > 0 ? static_cast<std::uint64_t>(time) : 0; }

// Subtracts the smaller from the larger, as an unsigned difference taken the other way round would
// wrap.
std::uint64_t abs_diff(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; }

U128 abs_diff(I128 a, I128 b) { return a > b ? a - b : b - a; }

bool in_server_window(std::int64_t t) { return t >= kEarliestServerMs && t < kLatestServerMs; }

std::optional<std::int64_t> i64_at(Payload p, std::size_t pos)
{
    auto v = u64_at(p, pos);
    if (!v)
        return std::nullopt;
    return static_cast<std::int64_t>(*v);
}

// For changes that must be both shown and saved. Handlers that only need the file updated set
// save_wanted themselves.
void mark_changed(WorldPart& world, std::int64_t time)
{
    world.snapshot.zmeneno_ms = record_time(time);
    world.view_changed = true;
    world.save_wanted = true;
}

// Keeps the newest entry first, so the cut at the end drops the oldest.
template <typename T>
void push_front_capped(std::vector<T>& list, T value, std::size_t cap)
{
    list.insert(list.begin(), std::move(value));
    if (list.size() > cap)
        list.resize(cap);
}

// Holds the times as sent, on the server clock; apply_abyss_record converts them.
struct AbyssRecord {
    std::uint32_t id = 0;
    std::uint8_t faze = 0;
    std::uint8_t pod = 0;
    std::int64_t start = 0;
    std::int64_t end = 0;
};

// The caller must make sure that 23 bytes are left at pos, because the reads are used without a
// check. The strict ranges matter since the scan tries every byte position, and they keep chance
// matches out.
std::optional<AbyssRecord> abyss_record_at(Payload p, std::size_t pos)
{
    if (p[pos] != 0x01)
        return std::nullopt;
    AbyssRecord r;
    r.id = *u32_at(p, pos + 1);
    r.faze = p[pos + 5];
    r.pod = p[pos + 6];
    r.start = *i64_at(p, pos + 7);
    r.end = *i64_at(p, pos + 15);
    if (r.id < 1000 || r.id > 9999 || r.faze < 1 || r.faze > 3 || r.pod > 3)
        return std::nullopt;
    if (!in_server_window(r.start) || !in_server_window(r.end) || r.start > r.end)
        return std::nullopt;
    return r;
}

std::vector<AbyssRecord> scan_abyss_records(Payload p)
{
    std::vector<AbyssRecord> out;
    std::size_t pos = 0;
    // A match skips the whole record, so its inner bytes are not tried again, while a miss moves
    // on by one byte. Records are thus found at any offset, with other data before or between
    // them.
    while (pos + kAbyssRecordSize <= p.size()) {
        if (auto r = abyss_record_at(p, pos)) {
            out.push_back(*r);
            pos += kAbyssRecordSize;
        } else {
            ++pos;
        }
    }
    return out;
}

bool is_core_id(std::uint32_t id) { return (id >= 1001 && id <= 1009) || (id >= 2001 && id <= 2009); }

// Returns whether the event list changed.
bool apply_abyss_record(WorldPart& world, const AbyssRecord& r, std::uint64_t now)
{
    const std::uint64_t start = server_to_message_time(r.start, world.server_offset);
    const std::uint64_t end = server_to_message_time(r.end, world.server_offset);
    auto& events = world.snapshot.eventy;
    auto it = std::find_if(events.begin(), events.end(), [&](const AbyssEvent& e) { return e.id == r.id; });
    if (it == events.end()) {
        events.push_back({r.id, r.faze, r.pod, start, end, now});
        return true;
    }
    // The receive time moves even if the rest stays the same, but that alone does not count as a
    // change.
    it->prijato_ms = now;
    // The comparison is with the stored value, which small moves leave as it is, so slow drift
    // cannot creep past the limit unnoticed. With a stored end of 5,000, a new 6,900 is ignored
    // and 7,001 replaces it.
    if (it->faze == r.faze && it->pod == r.pod && abs_diff(it->od_ms, start) <= kJitterMs
        && abs_diff(it->do_ms, end) <= kJitterMs)
        return false;
    it->faze = r.faze;
    it->pod = r.pod;
    it->od_ms = start;
    it->do_ms = end;
    return true;
}

// Order counts too, and lists of different length are unequal because both ranges are given with
// their ends.
bool same_cores(const std::vector<Jadro>& current, const std::vector<std::pair<std::uint32_t, std::uint8_t>>& scanned)
{
    return std::equal(current.begin(), current.end(), scanned.begin(), scanned.end(),
                      [](const Jadro& j, const auto& s) { return j.id == s.first && j.vlastnik == s.second; });
}

// Invalid UTF-8 counts as 0 and so fails the minimum length that legion texts must have.
std::size_t code_points(const std::string& text)
{
    auto decoded = decode_utf8(text);
    return decoded ? decoded->size() : 0;
}

// Accepts valid UTF-8 without control characters; an empty text passes.
bool is_notice_text(std::string_view bytes)
{
    auto decoded = decode_utf8(bytes);
    if (!decoded)
        return false;
    return std::none_of(decoded->begin(), decoded->end(),
                        [](char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); });
}

// Parameters start at byte 5, after the 4-byte template id and the count, each with a length byte
// in front. One parameter of 3 bytes therefore needs a payload of exactly 9 bytes.
std::optional<std::vector<std::string>> read_notice_parameters(Payload p, std::size_t count)
{
    std::vector<std::string> out;
    std::size_t pos = 5;
    for (std::size_t i = 0; i < count; ++i) {
        if (pos >= p.size())
            return std::nullopt;
        const std::size_t len = p[pos];
        // Written as a subtraction from the size; it cannot go below zero because pos was just
        // checked to be inside the payload.
        if (len > p.size() - pos - 1)
            return std::nullopt;
        std::string text(reinterpret_cast<const char*>(p.data()) + pos + 1, len);
        if (!is_notice_text(text))
            return std::nullopt;
        out.push_back(std::move(text));
        pos += 1 + len;
    }
    // Left-over bytes mean that the layout was misread, so the whole notice is refused.
    if (pos != p.size())
        return std::nullopt;
    return out;
}

// A decimal NPC id: one optional '+', then digits only.
std::optional<std::uint32_t> npc_id_in_text(std::string_view text)
{
    auto value = parse_decimal(text, 9'999'999);
    // Together with the upper limit this leaves the range 1,000,000 to 9,999,999.
    if (!value || *value < 1'000'000)
        return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

} // namespace

// Without an offset the server time passes through unchanged. With an offset of 3,000, server time
// 1,700,000,005,000 becomes 1,700,000,002,000; results at or below zero become 0.
std::uint64_t server_to_message_time(std::int64_t server_ms, std::optional<std::int64_t> offset)
{
    const I128 t = static_cast<I128>(server_ms) - offset.value_or(0);
    if (t <= 0)
        return 0;
    if (t > static_cast<I128>(std::numeric_limits<std::uint64_t>::max()))
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(t);
}

// Slides over the payload in the same way as the abyss scan and returns the cores in payload
// order. If an id occurs twice, the first owner wins.
std::vector<std::pair<std::uint32_t, std::uint8_t>> scan_core_owners(Payload p)
{
    std::vector<std::pair<std::uint32_t, std::uint8_t>> out;
    std::size_t pos = 0;
    while (pos + kCoreRecordSize <= p.size()) {
        const std::uint32_t id = *u32_at(p, pos);
        const std::uint32_t check = *u32_at(p, pos + 4);
        const std::uint8_t owner = p[pos + 8];
        // The check number is used only to tell a real record from bytes that happen to look like
        // a core id.
        if (!is_core_id(id) || check < 1'000'000 || check > 1'999'999 || owner > 2) {
            ++pos;
            continue;
        }
        if (std::none_of(out.begin(), out.end(), [&](const auto& c) { return c.first == id; }))
            out.emplace_back(id, owner);
        pos += kCoreRecordSize;
    }
    return out;
}

void handle_server_time(WorldPart& world, Payload p, std::int64_t time)
{
    if (p.size() != 8)
        return;
    // Both clocks are arbitrary 64-bit values on the wire; their difference is not.
    const I128 d = static_cast<I128>(*i64_at(p, 0)) - time;
    // An implausible clock leaves the previous offset in force.
    if (d < -kMaxServerOffsetMs || d > kMaxServerOffsetMs)
        return;
    const auto offset = static_cast<std::int64_t>(d);
    world.server_offset = offset;
    // The live offset follows each accepted message, but the saved copy moves only past the jitter
    // limit, which avoids a file write per message. With 500 saved, a new 2,400 is not saved and
    // 2,600 is.
    if (abs_diff(static_cast<I128>(world.snapshot.posun_serveru_ms), d) > kJitterMs) {
        world.snapshot.posun_serveru_ms = offset;
        world.save_wanted = true;
    }
}

void handle_abyss_end(WorldPart& world, Payload p, std::int64_t time)
{
    if (p.size() != 12)
        return;
    const std::uint32_t id = *u32_at(p, 0);
    const std::int64_t end_server = *i64_at(p, 4);
    if (!in_server_window(end_server))
        return;
    auto& events = world.snapshot.eventy;
    auto it = std::find_if(events.begin(), events.end(), [&](const AbyssEvent& e) { return e.id == id; });
    // The message carries only an id and an end time, too little to create an event, so an unknown
    // id is ignored.
    if (it == events.end())
        return;
    const std::uint64_t end = server_to_message_time(end_server, world.server_offset);
    if (abs_diff(it->do_ms, end) <= kJitterMs)
        return;
    it->do_ms = end;
    it->prijato_ms = record_time(time);
    mark_changed(world, time);
}

void handle_abyss_events(WorldPart& world, Payload p, std::int64_t time, CoresToo cores)
{
    const std::uint64_t now = record_time(time);
    bool changed = false;
    for (const AbyssRecord& r : scan_abyss_records(p))
        changed = apply_abyss_record(world, r, now) || changed;

    if (cores == CoresToo::Yes) {
        auto scanned = scan_core_owners(p);
        // A payload without core records says nothing about owners, so the known cores stay.
        if (!scanned.empty()) {
            world.snapshot.jadra_ms = now;
            if (!same_cores(world.snapshot.jadra, scanned)) {
                // The scanned list replaces the stored one entirely, unlike handle_core_owners,
                // which merges core by core.
                world.snapshot.jadra.clear();
                for (const auto& [id, owner] : scanned)
                    world.snapshot.jadra.push_back({id, owner});
                changed = true;
            }
        }
    }

    if (!changed)
        return;
    // New events were appended at the end, so the order by id is restored before the change is
    // announced.
    std::stable_sort(world.snapshot.eventy.begin(), world.snapshot.eventy.end(),
                     [](const AbyssEvent& a, const AbyssEvent& b) { return a.id < b.id; });
    mark_changed(world, time);
}

// Updates or adds the cores named in the payload and leaves the others alone. Any core found marks
// a change, even if its owner is the same as before.
void handle_core_owners(WorldPart& world, Payload p, std::int64_t time)
{
    auto& cores = world.snapshot.jadra;
    for (const auto& core : scan_core_owners(p)) {
        const std::uint32_t id = core.first;
        auto it = std::find_if(cores.begin(), cores.end(), [&](const Jadro& j) { return j.id == id; });
        if (it != cores.end()) {
            it->vlastnik = core.second;
        } else {
            cores.push_back({id, core.second});
            std::stable_sort(cores.begin(), cores.end(), [](const Jadro& a, const Jadro& b) { return a.id < b.id; });
        }
        world.snapshot.jadra_ms = record_time(time);
        mark_changed(world, time);
    }
}

void handle_legion_message(WorldPart& world, Payload p, std::int64_t time)
{
    auto first = read_short_string(p, 2);
    if (!first)
        return;
    // The second string is read only to learn where it ends; the search for the message starts
    // there.
    auto second = read_short_string(p, first->second);
    if (!second)
        return;

    std::optional<std::string> intro;
    std::optional<std::string> text;
    // Looks for the first place where two strings of at least 3 characters follow each other
    // directly, the intro and then the text. The bytes before them are stepped over one at a time.
    for (std::size_t q = second->second; q < p.size(); ++q) {
        auto a = read_short_string(p, q);
        if (!a || code_points(a->first) < 3)
            continue;
        auto b = read_short_string(p, a->second);
        if (!b || code_points(b->first) < 3)
            continue;
        intro = std::move(a->first);
        text = std::move(b->first);
        break;
    }
    if (!text)
        return;

    auto& list = world.snapshot.legie;
    // The text alone identifies a message. A repeat keeps its place, its first time and the stored
    // legion name and intro; only the last time moves, which is saved but not announced as a view
    // change.
    auto seen = std::find_if(list.begin(), list.end(), [&](const ZpravaLegie& l) { return l.zprava == *text; });
    if (seen != list.end()) {
        seen->naposledy_ms = record_time(time);
        world.save_wanted = true;
        return;
    }
    const std::uint64_t now = record_time(time);
    push_front_capped(list, ZpravaLegie{std::move(first->first), std::move(intro), std::move(*text), now, now},
                      kMaxLegionMessages);
    mark_changed(world, time);
}

void handle_system_notice(WorldPart& world, Payload p, std::int64_t time)
{
    if (p.size() < 5)
        return;
    const std::uint32_t template_id = *u32_at(p, 0);
    const std::size_t count = p[4];
    // Also keeps the count small before any parameter is read.
    if (template_id == 0 || template_id > 65535 || count > 8)
        return;
    auto params = read_notice_parameters(p, count);
    if (!params)
        return;

    Oznameni notice;
    notice.cas_ms = record_time(time);
    notice.sablona = template_id;
    if (!params->empty())
        notice.druh = npc_id_in_text(params->back());
    if (notice.druh)
        notice.nazev = boss_name_by_npc_id(world, *notice.druh);

    enum class Sighting { None, Spawn, Kill } sighting = Sighting::None;
    // The parameter count must match as well: template 140 with two parameters is stored as "jine"
    // and does not reach the boss log.
    if (template_id == 140 && count == 1) {
        notice.typ = "objevil";
        sighting = Sighting::Spawn;
    } else if (template_id == 139 && count == 3) {
        notice.typ = "zabit";
        notice.frakce = (*params)[0];
        U16Text player = parse_u16_text((*params)[1]);
        notice.hrac = std::move(player.name);
        notice.server = player.server;
        sighting = Sighting::Kill;
    } else {
        notice.typ = "jine";
    }
    // Moved only now, because the branches above still read the parameters.
    notice.parametry = std::move(*params);

    // Has to come before the notice is moved into the list, as it reads its id and time. Without
    // an NPC id the notice is stored but no sighting is logged.
    if (notice.druh && sighting == Sighting::Spawn)
        record_boss_spawn(world, *notice.druh, notice.cas_ms);
    else if (notice.druh && sighting == Sighting::Kill)
        record_boss_kill(world, *notice.druh, notice.cas_ms);

    push_front_capped(world.snapshot.oznameni, std::move(notice), kMaxNotices);
    mark_changed(world, time);
}

void handle_rewards(WorldPart& world, Payload p, std::int64_t time)
{
    if (p.size() < 5)
        return;
    const std::uint32_t source = *u32_at(p, 0);
    const std::size_t count = p[4];
    // Each item takes 8 bytes after the 5-byte head, so a reward with 2 items must be exactly 21
    // bytes long.
    if (source < 1'000'000 || source > 9'999'999 || count < 1 || count > 16 || p.size() != 5 + 8 * count)
        return;

    Odmena reward;
    reward.cas_ms = record_time(time);
    reward.druh = source;
    for (std::size_t i = 0; i < count; ++i) {
        // Id and amount alternate: the first pair sits at bytes 5 and 9, the second at 13 and 17.
        const std::uint32_t item = *u32_at(p, 5 + 8 * i);
        const std::uint32_t amount = *u32_at(p, 9 + 8 * i);
        // One bad item drops the whole reward; nothing has reached the snapshot at this point.
        if (item < 1'000'000 || amount < 1)
            return;
        reward.predmety.push_back({item, amount, world.lookups->item_name(item)});
    }
    reward.nazev = boss_name_by_npc_id(world, source);
    push_front_capped(world.snapshot.odmeny, std::move(reward), kMaxRewards);
    mark_changed(world, time);
}

} // namespace zv
