/*
 * Gathers in one mutable aggregate the lookup maps, the running fight's clock and tallies, a
 * separate PvP episode, and the records queued when fights finish. The small structs above it are
 * the keys and entries of its containers, and the constants in fight_limits are the sizes and time
 * windows that code working on the context compares against. The context enforces none of those
 * limits itself, so whoever inserts must prune or clear. A fight and a PvP episode run
 * independently, each with its own optional start and last activity time.
 */
#pragma once
// The live fight shared by the decoders and the tallies: who is who, the
// registries of effects and protective buffs, and the fight's accounting.

#include "boj/souboj/fight_summary.hpp"
#include "boj/souboj/tally_types.hpp"
#include "boj/historie/zaznam.hpp"
#include "boj/zpravy/code_counts.hpp"
#include "boj/zpravy/katalog_dotazy.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zv {

struct EntityRecord {
    // Empty means that no HP value is held, which is distinct from a stored 0.
    std::optional<std::uint64_t> hp;
    std::uint64_t max_hp = 0;
    std::uint32_t template_id = 0;
    // Set when an HP message of the current target created the record, and by
    // the tallies when the entity is engaged; the dummy rule reads it.
    std::uint8_t from_hp = 0;
    std::uint8_t group = 0;
    // Any non-zero value makes queued_record_to_rename and may_adopt_template refuse the entity's
    // template.
    std::uint8_t dummy = 0;
};

// The effect id is part of the identity: two effects sharing a target and instance are separate
// entries here, while InstanceKey would merge them.
struct EffectKey {
    std::uint64_t target = 0;
    std::uint64_t instance = 0;
    std::uint32_t effect = 0;
    friend bool operator==(const EffectKey&, const EffectKey&) = default;
};

struct InstanceKey {
    std::uint64_t target = 0;
    std::uint64_t instance = 0;
    friend bool operator==(const InstanceKey&, const InstanceKey&) = default;
};

// Mixes in every field that operator== compares, one after another, so the result depends on their
// order. A field added to the key belongs here too, or keys differing only in it would all
// collide.
struct EffectKeyHash {
    std::size_t operator()(const EffectKey& k) const noexcept
    {
        std::size_t h = std::hash<std::uint64_t>{}(k.target);
        h ^= std::hash<std::uint64_t>{}(k.instance) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h ^= std::hash<std::uint32_t>{}(k.effect) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};

struct InstanceKeyHash {
    std::size_t operator()(const InstanceKey& k) const noexcept
    {
        std::size_t h = std::hash<std::uint64_t>{}(k.target);
        h ^= std::hash<std::uint64_t>{}(k.instance) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};

struct EffectEntry {
    std::optional<std::uint64_t> caster;
    // Start time of the fight that last counted this effect's shield. With fight_start 5000 the
    // first credit stores 5000 and a second is refused; a fight starting at 9000 can count the
    // effect again.
    std::optional<std::uint64_t> credited_fight;
    std::uint64_t value = 0;
};

struct ProtectiveBuff {
    std::uint64_t caster = 0;
    std::uint32_t buff_id = 0;
    std::uint64_t end_time = 0; // u64 maximum: no end
};

struct EffectObservation {
    std::uint32_t other_source = 0; // r
    std::uint32_t same_source = 0;  // t
};

// An entry made from a PendingAbsorb has amount 0 and skill 0 and carries only the absorbed part.
struct RecentHit {
    std::uint64_t time = 0;
    std::uint64_t attacker = 0; // owner-resolved
    std::uint64_t amount = 0;
    std::uint32_t skill = 0;
    std::uint64_t absorbed = 0;
    friend bool operator==(const RecentHit&, const RecentHit&) = default;
};

// Waits in pending_absorbs until commit_pending_hits turns it into a RecentHit.
struct PendingAbsorb {
    std::uint64_t time = 0;
    std::uint64_t attacker = 0;
    std::uint64_t absorbed = 0;
    friend bool operator==(const PendingAbsorb&, const PendingAbsorb&) = default;
};

struct LoggedHit {
    std::string attacker;
    std::uint32_t skill = 0; // normalised
    std::uint64_t amount = 0;
};

struct TargetHpSample {
    std::uint64_t entity = 0;
    std::uint64_t time = 0;
    std::uint64_t hp = 0;
};

struct HpSample {
    std::uint64_t time = 0;
    std::uint64_t hp = 0;
};

struct DamageSample {
    std::uint64_t time = 0;
    std::uint64_t amount = 0;
};

namespace fight_state {
inline constexpr std::uint8_t ended = 0;
inline constexpr std::uint8_t killed = 1;
inline constexpr std::uint8_t open = 2;
} // namespace fight_state

namespace fight_limits {
// The limits pair with different operators. Names are pruned when the size is > 4999 and class
// codes when it is >= 5000, so both start pruning at 5000 entries; changing an operator at the
// point of use shifts the limit by one.
inline constexpr std::size_t entity_names = 4999;       // pruned above
inline constexpr std::size_t owner_maps = 19'999;       // cleared above, before an insert
inline constexpr std::size_t entities = 20'000;         // pruned at, before an insert
inline constexpr std::size_t character_entities = 20'000;
inline constexpr std::size_t class_codes = 5000;        // pruned at, before an insert
inline constexpr std::size_t server_words = 4999;       // pruned above, before an insert
inline constexpr std::size_t learned_dummy_templates = 64;
inline constexpr std::size_t effect_registry = 8192;
inline constexpr std::size_t effect_casters = 8191;     // cleared above, before an insert
inline constexpr std::size_t protective_buffs = 8192;
inline constexpr std::size_t effect_observations = 8192;
inline constexpr std::size_t recent_hits = 512;
inline constexpr std::uint64_t recent_hits_window_ms = 10'000;
inline constexpr std::size_t pending_absorbs = 64;
inline constexpr std::size_t last_hp = 800;
inline constexpr std::size_t own_id_votes = 20'000;
inline constexpr std::size_t hit_log = 8192;
inline constexpr std::size_t death_recaps = 50;
inline constexpr std::size_t kills = 200;
inline constexpr std::size_t pvp_side_rows = 400;
inline constexpr std::size_t shield_recipients = 64;
inline constexpr std::uint64_t pvp_current_ms = 15'000;
inline constexpr std::size_t pvp_enemy_rows = 400;
inline constexpr std::size_t heal_sources = 64;
inline constexpr std::size_t class_skill_users = 20'000;
inline constexpr std::size_t other_attackers = 64;
inline constexpr std::uint64_t damage_ring_ms = 10'000;
} // namespace fight_limits

struct FightContext {
    // Not owned. The rules dereference it without a check, so a replacement must be non-null and
    // outlive its use through this context.
    const CatalogLookups* catalogs = &empty_catalog_lookups();

    // Registries.
    std::unordered_map<std::uint64_t, std::string> entity_names;
    // Maps an entity to its owner, which may itself have an entry; owner_of_entity follows such
    // chains for a limited number of links.
    std::unordered_map<std::uint64_t, std::uint64_t> summon_owners;
    // Consulted by entity_name_or_you only when entity_names has no entry for the id.
    std::unordered_map<std::uint64_t, std::string> named_entities;
    std::unordered_map<std::uint64_t, std::uint64_t> appearance_times;
    std::unordered_set<std::uint64_t> character_entities; // the class-skill users
    std::unordered_map<std::uint64_t, EntityRecord> entities;
    std::unordered_map<std::string, std::uint32_t> class_codes;
    // Keyed by name, not by entity id. The rules compare words after dividing by 1000, so 2003 and
    // 2017 both fall in group 2.
    std::unordered_map<std::string, std::uint16_t> server_words;
    std::unordered_set<std::uint32_t> learned_dummy_templates;
    std::unordered_map<EffectKey, EffectEntry, EffectKeyHash> effect_registry;
    std::unordered_map<InstanceKey, std::uint64_t, InstanceKeyHash> effect_casters;
    std::unordered_map<InstanceKey, ProtectiveBuff, InstanceKeyHash> protective_buffs;
    std::unordered_map<std::uint32_t, EffectObservation> effect_observations;
    std::deque<RecentHit> recent_hits;
    std::vector<PendingAbsorb> pending_absorbs;

    // The user, the party and the zone.
    CodeCounts code_counts;
    std::unordered_map<std::uint64_t, std::uint32_t> own_id_votes;
    // While empty it compares unequal to every id, so no entity is taken for the user.
    std::optional<std::uint64_t> own_entity;
    // While false, the 0 in own_server_word is only a default and must not be read as group 0.
    bool own_server_known = false;
    std::uint16_t own_server_word = 0;
    std::optional<std::string> configured_name;
    std::optional<std::uint64_t> own_hp;
    std::optional<std::uint64_t> own_death_time;
    std::vector<std::string> party;
    std::optional<std::uint32_t> zone;
    std::unordered_map<std::uint64_t, std::uint32_t> last_hp;
    std::optional<PosledniSmrt> last_death;
    std::vector<PosledniSmrt> death_recaps;

    // The fight.
    std::optional<std::uint64_t> fight_start;
    std::uint8_t fight_state = fight_state::open;
    std::uint64_t last_activity = 0;
    std::optional<std::uint64_t> target;
    bool target_alive_again = false;
    std::optional<TargetHpSample> target_hp_sample;
    std::deque<HpSample> target_hp_ring;
    std::vector<LoggedHit> hit_log;
    // Keyed by display name, so entities that resolve to the same name share one row.
    std::unordered_map<std::string, PlayerTally> tallies;
    bool all_fights = false;
    std::uint64_t last_hit_on_target = 0;
    std::optional<std::uint64_t> last_ordinary_mob_hit;
    std::deque<DamageSample> damage_ring;
    std::unordered_set<std::uint64_t> other_attackers; // unnamed class-skill users hitting the target

    // PvP: an episode is active while its start is set.
    std::optional<std::uint64_t> pvp_start;
    std::uint64_t last_pvp_activity = 0;
    std::unordered_map<std::uint64_t, PvpLastHit> last_attackers;
    std::vector<Zabiti> kills;
    std::unordered_map<std::string, PvpSideTally> pvp_side_rows;
    std::unordered_map<std::string, PvpEnemyTally> pvp_enemy_rows;
    std::optional<PvpSummary> last_pvp_summary; // of the last finished episode

    // Finished fights waiting for the tick.
    std::deque<Zaznam> finished_records;
    std::optional<Zaznam> pending_unknown_record;
    std::uint64_t pending_unknown_time = 0;

    // The state is open from construction, so the missing start time is what keeps a fresh context
    // from reporting an open fight.
    bool fight_open() const { return fight_start.has_value() && fight_state == fight_state::open; }
    bool pvp_active() const { return pvp_start.has_value(); }
    // Active, and its last activity at most 15 s before now.
    bool pvp_current(std::uint64_t now) const;
};

// now - then, 0 when then is later.
constexpr std::uint64_t elapsed_ms(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

// The bound is inclusive: with the last activity at 100000, a now of 115000 is still current and
// 115001 is not. An activity time later than now gives 0 elapsed and counts as current.
inline bool FightContext::pvp_current(std::uint64_t now) const
{
    return pvp_start.has_value() && elapsed_ms(now, last_pvp_activity) <= fight_limits::pvp_current_ms;
}

} // namespace zv
