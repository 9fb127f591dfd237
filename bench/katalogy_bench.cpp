// Lookups in the built catalogs run for every skill row of every recomputed
// fight summary and for every entity that appears; they should cost a hash
// probe or a few, plus the copies the caller asked for.

#include "boj/katalogy/bossove.hpp"
#include "boj/katalogy/cteni_katalogu.hpp"
#include "boj/katalogy/nazvy_skillu.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

zv::Catalog<std::string> names_of(std::uint32_t first, std::uint32_t step, int count, const char* prefix)
{
    zv::Catalog<std::string> c;
    for (int i = 0; i < count; ++i)
        c.emplace(first + static_cast<std::uint32_t>(i) * step, std::string(prefix) + std::to_string(i));
    return c;
}

void BM_SkillNameAndIcon(benchmark::State& state)
{
    const auto skills = names_of(11'010'000, 10'000, 375, "Skill ");
    const auto effects = names_of(100'000, 470'000, 34, "Effect ");
    const auto icons = names_of(11'010'000, 10'000, 418, "ICON_");
    const zv::SkillTables tables{skills, effects, icons};
    std::uint32_t ids[] = {11'010'000, 1'101'000'123, 300'001'700, 100'000, 4'294'967'295u};
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(zv::skill_name_and_icon(ids[i++ % 5], tables));
}
BENCHMARK(BM_SkillNameAndIcon);

void BM_BossNameInTemplateGroupMiss(benchmark::State& state)
{
    const auto npc = names_of(2'100'003, 911, 966, "Boss ");
    for (auto _ : state)
        benchmark::DoNotOptimize(zv::boss_name_in_template_group(2'395'678, npc));
}
BENCHMARK(BM_BossNameInTemplateGroupMiss);

// The largest text holds about 1,150 names in 50 kB; it is parsed once per process.
void BM_ParseNameCatalog(benchmark::State& state)
{
    std::string text = "{";
    for (int i = 0; i < 1'146; ++i)
        text += (i ? ",\"" : "\"") + std::to_string(503'700'000 + i * 397) + "\":\"Daeva's Campaign Supply Chest\"";
    text += "}";
    for (auto _ : state)
        benchmark::DoNotOptimize(zv::parse_name_catalog(text));
}
BENCHMARK(BM_ParseNameCatalog);

} // namespace
