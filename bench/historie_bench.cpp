// Saving into a full history: every finished fight reads, prunes and rewrites
// the whole file, so this is the cost the processing thread pays per fight.

#include "boj/historie/historie_soubor.hpp"
#include "spolecne/atomicky_zapis.hpp"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Times saving one more record into a history file that already holds 400. large_record builds
// both the stored fights and the new one, each with six players carrying three 15-row skill lists.
// The stored fights are serialised once, and that text is written back before each save, so the
// file starts out the same in every iteration instead of carrying over the previous save.
zv::Zaznam large_record(std::uint64_t cas_ms, bool pvp)
{
    zv::Zaznam z;
    z.cas_ms = cas_ms;
    z.boss = pvp ? "PvP" : "Strážce propasti";
    z.druh = pvp ? "pvp" : "boss";
    z.trvani_s = 187.25;
    z.zabit = true;
    z.celkem = 98'765'432;
    z.max_hp = 120'000'000;
    for (int p = 0; p < 6; ++p) {
        zv::HracZaznamu h;
        h.nazev = "Hráč" + std::to_string(p);
        h.poskozeni = 1'234'567;
        h.dps = 6592.7;
        h.aktivni_s = 187.25;
        h.pct_boss = 0.137;
        for (std::uint32_t s = 0; s < 15; ++s) {
            zv::SkillRadek row{11'000'000 + s, "Dovednost " + std::to_string(s), "ikony/skill.png", 82'000, 31, 0.19, 0.066};
            h.skilly.push_back(row);
            h.skilly_leceni.push_back(row);
            h.skilly_dt.push_back(row);
        }
        h.zdroje_leceni.assign(10, {"Léčitel", 4000});
        h.trida = zv::TridaHrace{"carodej", "Čaroděj", "ikony/carodej.png"};
        h.server_id = 2001;
        z.hraci.push_back(h);
    }
    return z;
}

void BM_SaveIntoFullHistory(benchmark::State& state)
{
    // The random suffix keeps simultaneous runs out of each other's directory, which is removed at
    // the end.
    auto dir = std::filesystem::temp_directory_path() / ("zv-bench-historie-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    auto path = dir / "historie-boje.json";
    std::vector<zv::Zaznam> full;
    for (std::uint64_t i = 0; i < 400; ++i)
        full.push_back(large_record(1'700'000'000'000 + i * 1000, i % 2 == 0));
    auto text = zv::serialize_history(full);
    state.counters["file_bytes"] = static_cast<double>(text.size());

    // Later than every stored record: the last of those is at 1'700'000'000'000 + 399 * 1000.
    std::uint64_t next = 1'800'000'000'000;
    for (auto _ : state) {
        // Restoring the file stays outside the measurement; building the new record below is
        // inside it.
        state.PauseTiming();
        (void)zv::write_file_atomically(path, text);
        state.ResumeTiming();
        benchmark::DoNotOptimize(zv::save_history_record(path, large_record(next++, false)));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveIntoFullHistory)->Unit(benchmark::kMillisecond);

} // namespace
