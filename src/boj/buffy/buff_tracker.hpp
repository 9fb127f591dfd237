#pragma once
// The buffs running on the user's own character, the long self-cast buffs
// remembered across restarts and the consumables learned for buffs. Lives in
// the meter state and is touched by the processing thread alone.

#include "boj/buffy/buff_view.hpp"
#include "boj/katalogy/katalog.hpp"
#include "boj/katalogy/nazvy_skillu.hpp"
#include "boj/zpravy/payload_reader.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

namespace zv {

struct FightContext;

struct ZapamatovanyBuff {
    std::uint64_t trvani_ms = 0;
    std::uint64_t konec_ms = 0;

    bool operator==(const ZapamatovanyBuff&) const = default;
};

struct LiveBuff {
    std::uint64_t duration_ms = 0;
    std::uint64_t end_ms = 0; // meter clock
    std::uint32_t buff_id = 0;
    bool vlastni = false;
    bool odhad = false;
    bool pasivni = false;

    bool operator==(const LiveBuff&) const = default;
};

// The catalogs the tracker reads; tests hand in their own small tables.
struct BuffCatalogs {
    const Catalog<BuffKatalog>& buffs;
    const Catalog<Predmet>& items;
    SkillNameAndIcon (*skill)(std::uint32_t key);
};

// The compiled-in catalogs, built on the first call.
const BuffCatalogs& compiled_buff_catalogs();

inline constexpr std::size_t max_live_buff_keys = 64;
// Learned consumables come from arbitrary ids on the wire; the map starts over when full.
inline constexpr std::size_t max_learned_consumables = 4096;

struct BuffTracker {
    std::optional<std::int64_t> server_offset_ms;
    std::optional<std::pair<std::uint32_t, std::uint64_t>> last_consumable_use; // item id, time
    std::optional<std::uint64_t> last_item_use_ms;
    std::optional<std::uint64_t> fallback_own_id; // normalised
    // Instance keys below 2^31; no-instance keys are the buff id with bit 31 set.
    // Ordered so that the walk over the map is the same every run.
    std::map<std::uint32_t, LiveBuff> live;
    std::unordered_map<std::uint32_t, std::uint32_t> learned; // buff id -> item id
    std::map<std::uint32_t, ZapamatovanyBuff> remembered;     // buff id -> remembered buff
    bool view_changed = false;
    bool learned_changed = false;
    bool remembered_changed = false;
    // Null: the compiled-in catalogs.
    const BuffCatalogs* catalogs = nullptr;
};

constexpr std::uint32_t no_instance_key(std::uint32_t buff_id) { return buff_id | 0x8000'0000u; }

// The header of messages 10808 (with marker) and 11064; ids as read from the wire.
struct OwnBuffHeader {
    std::uint64_t target = 0;
    std::int64_t duration_ms = 0;
    std::uint64_t caster = 0;
    std::uint32_t instance = 0;
    std::uint32_t buff_id = 0;
    bool passive = false;
};

std::optional<OwnBuffHeader> read_buff_header(Payload payload, bool with_marker);

// Whether the buff catalog lists the id. Never builds the catalog: an unbuilt one answers false.
bool is_catalog_buff(std::uint32_t buff_id);
// The longest duration accepted for a buff; builds the buff catalog on first use.
std::uint64_t buff_memory_limit_ms(std::uint32_t buff_id);
std::uint64_t buff_memory_limit_ms(std::uint32_t buff_id, const Catalog<BuffKatalog>& buffs);

void remember_buff(BuffTracker& tracker, const LiveBuff& buff);

// The dispatcher's last stage: messages 54, 4950, 10808, 11064, 11320 and 13110.
void apply_buff_message(BuffTracker& tracker, const FightContext& fight, std::uint16_t code, Payload payload,
                        std::int64_t time);

// The tick's expiry: a live buff goes once now reaches its end + 2000 ms, a
// remembered one once now reaches its konec_ms + 2000 ms. Each sets its
// changed flag and answers whether anything went.
bool expire_live_buffs(BuffTracker& tracker, std::uint64_t now);
bool expire_remembered_buffs(BuffTracker& tracker, std::uint64_t now);

// The buffy switch went off: live buffs and the item uses are forgotten.
void forget_live_buffs(BuffTracker& tracker);

// One row per live entry, in the map's walk order.
class BuffRowIterator {
public:
    BuffRowIterator(const BuffTracker& tracker, std::uint64_t now);
    std::optional<BuffViewRow> next();

private:
    const BuffTracker& m_tracker;
    const BuffCatalogs& m_catalogs;
    std::uint64_t m_now;
    std::map<std::uint32_t, LiveBuff>::const_iterator m_at;
};

std::optional<BuffViewRow> next_buff_view_row(BuffRowIterator& iterator);

// The rows as the pages get them: one per buff id (the latest end), by remaining time.
BuffView build_buff_view(const BuffTracker& tracker, std::uint64_t now);

// Takes the view changed flag; when it was set, the freshly built view.
std::optional<BuffView> take_buff_view(BuffTracker& tracker, std::uint64_t now);

} // namespace zv
