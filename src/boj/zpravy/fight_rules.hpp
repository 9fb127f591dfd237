#pragma once
// Entity rules and registry operations on the fight context, shared by the
// decoders and the tallies.

#include "boj/souboj/tallies.hpp"
#include "boj/zpravy/fight_context.hpp"
#include "boj/zpravy/readers.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace zv {

enum class ShieldAnswer : std::uint8_t { NotShield = 0, Shield = 1, Unknown = 2 };

struct NameAndSide {
    std::string name;
    bool ours = false;
    friend bool operator==(const NameAndSide&, const NameAndSide&) = default;
};

ShieldAnswer is_shield_effect(const FightContext& context, std::uint32_t effect_id);
std::uint64_t owner_of_entity(const FightContext& context, std::uint64_t entity);
// 1 friendly, 0 not.
std::uint8_t same_side(const FightContext& context, std::uint64_t a, std::uint64_t b);
std::optional<std::uint16_t> entity_server_group(const FightContext& context, std::uint64_t entity);
std::optional<std::string> entity_display_name(const FightContext& context, std::uint64_t entity);
std::optional<NameAndSide> entity_name_or_you(const FightContext& context, std::uint64_t entity);

void credit_shield(FightContext& context, const EffectKey& key, std::uint64_t caster, std::uint64_t amount);
void commit_pending_hits(FightContext& context, std::uint64_t now, bool all);
void register_protective_buff(FightContext& context, const BuffHeader& header, std::uint64_t now);
void register_class_code(FightContext& context, const std::string& name, std::optional<std::uint32_t> class_code);
void assign_entity_name(FightContext& context, std::uint64_t entity, const std::string& name);

bool is_not_training_dummy(std::optional<TargetClass> target_class);
// The last queued record when it may take the killed template's name.
Zaznam* queued_record_to_rename(FightContext& context, std::uint64_t target, std::uint32_t killed_template);
bool may_adopt_template(const FightContext& context, std::uint32_t killed_template, const EntityRecord& record);

// Appends to the recent-hit ring and trims it by size and age.
void push_recent_hit(FightContext& context, const RecentHit& hit);

bool is_party_name(const FightContext& context, const std::string& name);
// The name registered for the user's entity, if any.
std::optional<std::string> own_registered_name(const FightContext& context);

} // namespace zv
