#pragma once
// The fight accounting: per-hit tallies, the fight's life cycle, the summary
// and the PvP episodes. Everything runs on the processing thread with the
// meter time passed in.

#include "boj/souboj/fight_summary.hpp"
#include "boj/zpravy/hit_event.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zv {

struct FightContext;

// A target's class: no value is an ordinary mob; labels are "boss", "silny",
// "figurina" and "neznamy". The snapshot is the entity record at the time of
// the call (zeros when the entity has none).
struct TargetClass {
    std::string label;
    std::string name;
    std::optional<std::uint64_t> hp;
    std::uint64_t max_hp = 0;
    std::uint32_t template_id = 0;
    std::uint8_t engaged = 0;
    std::uint8_t group = 0;
    std::uint8_t dummy = 0;
};

void apply_hit(FightContext& context, const HitEvent& hit, std::uint64_t now);

std::optional<TargetClass> classify_target(const FightContext& context, std::uint64_t entity);
std::uint64_t fight_idle_timeout_ms(const FightContext& context);
bool outranks_current_target(const FightContext& context, std::uint64_t new_entity, std::uint64_t current_entity);
void end_fight(FightContext& context, bool killed);
void reset_fight_state(FightContext& context);

FightSummary compute_fight_summary(const FightContext& context, std::uint64_t now);

PvpSummary build_pvp_summary(const FightContext& context, std::uint64_t now);
void end_pvp_episode(FightContext& context);
void reset_pvp_state(FightContext& context);

// The known name of an entity of the user's own server group, if any.
std::optional<std::string> same_server_player_name(const FightContext& context, std::uint64_t entity);

// The fight duties of a tick, in order: the pending unknown-target record,
// the idle time-out, the stale PvP episode. Only while the dps switch is on.
void run_fight_tick(FightContext& context, std::uint64_t now);
// When the processing thread stops with the dps switch on.
void close_fights_at_stop(FightContext& context);
// The finished records, oldest first; the queue is left empty.
std::vector<Zaznam> take_finished_records(FightContext& context);

} // namespace zv
