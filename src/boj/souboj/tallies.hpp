#pragma once
// The fight accounting that the decoders drive.

#include "boj/zpravy/hit_event.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace zv {

struct FightContext;

// A target's class: no value is an ordinary mob; labels are "boss", "silny",
// "figurina" and "neznamy".
struct TargetClass {
    std::string label;
    std::string name;
};

void apply_hit(FightContext& context, const HitEvent& hit, std::uint64_t now);
void end_fight(FightContext& context, bool killed);
void end_pvp_episode(FightContext& context);
std::optional<TargetClass> classify_target(const FightContext& context, std::uint64_t entity);

} // namespace zv
