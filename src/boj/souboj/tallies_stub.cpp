// Stand-in for the fight tallies until they land: no accounting at all. It
// only opens a fight on the first damage hit and remembers what reached it,
// so the decoders can be exercised end to end. Replaced whole by the tallies.
#include "boj/souboj/tallies.hpp"

#include "boj/souboj/tallies_stub.hpp"
#include "boj/zpravy/fight_context.hpp"

namespace zv {

TallyStubLog& tally_stub_log()
{
    static TallyStubLog log;
    return log;
}

void apply_hit(FightContext& context, const HitEvent& hit, std::uint64_t now)
{
    tally_stub_log().hits.push_back(hit);
    if (hit.heal == 0 && !context.fight_start) {
        context.fight_start = now;
        context.fight_state = fight_state::open;
        if (!context.target)
            context.target = hit.target;
    }
    context.last_activity = now;
}

void end_fight(FightContext& context, bool killed)
{
    tally_stub_log().fights_ended.push_back(killed);
    if (!context.fight_start || context.fight_state != fight_state::open)
        return;
    context.fight_state = killed ? fight_state::killed : fight_state::ended;
}

void end_pvp_episode(FightContext& context)
{
    ++tally_stub_log().pvp_episodes_ended;
    context.pvp_open = 0;
}

std::optional<TargetClass> classify_target(const FightContext& context, std::uint64_t entity)
{
    auto& log = tally_stub_log();
    ++log.classified;
    (void)context;
    (void)entity;
    return log.next_class;
}

} // namespace zv
