// The per-hit booking runs for every amount of the game's combat traffic and
// the summary at every tick; both over a busy fight of a full party.
#include "boj/souboj/tallies.hpp"
#include "boj/zpravy/fight_context.hpp"

#include <benchmark/benchmark.h>

namespace {

zv::FightContext busy_fight()
{
    zv::FightContext c;
    c.own_entity = 1;
    c.entity_names[1] = "Ja";
    for (std::uint64_t i = 2; i <= 6; ++i) {
        c.entity_names[i] = "Clen" + std::to_string(i);
        c.party.push_back("Clen" + std::to_string(i));
    }
    c.entities[100] = zv::EntityRecord{std::nullopt, 50'000'000, 6000, 0, 0, 0};
    for (std::uint64_t t = 0; t < 2000; ++t)
        zv::apply_hit(c, zv::HitEvent{1 + t % 6, 100, 1000 + t, 0, static_cast<std::uint32_t>(11'000'000 + (t % 40) * 10'000), 0, 0, 0}, 1'000'000 + t);
    return c;
}

void BM_ApplyHit(benchmark::State& state)
{
    zv::FightContext c = busy_fight();
    std::uint64_t now = 2'000'000;
    for (auto _ : state) {
        zv::apply_hit(c, zv::HitEvent{1 + now % 6, 100, 1234, 0, 11'020'001, 1, 0, 0}, now);
        if (c.hit_log.size() >= 8000)
            c.hit_log.clear(); // as the HP samples do
        ++now;
    }
}
BENCHMARK(BM_ApplyHit);

void BM_ComputeFightSummary(benchmark::State& state)
{
    const zv::FightContext c = busy_fight();
    for (auto _ : state)
        benchmark::DoNotOptimize(zv::compute_fight_summary(c, 1'002'000));
}
BENCHMARK(BM_ComputeFightSummary);

} // namespace
