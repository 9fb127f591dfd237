// The status record is serialised at every tick (about twice a second); this
// is its cost with a full party of 24 rows, with skill lists of 15 rows and
// with full ones (40 rows each, the most a row holds).

#include "boj/souboj/meter_status.hpp"
#include "boj/souboj/meter_status_json.hpp"
#include "spolecne/json_zapis.hpp"

#include <benchmark/benchmark.h>

namespace {

zv::MeterStatus busy_status(std::uint32_t skill_rows)
{
    zv::MeterStatus s;
    zv::FightSummary f;
    f.probiha = true;
    f.trvani_s = 312.5;
    f.ja = "Hráč0";
    f.celkem = 987'654'321;
    for (int p = 0; p < 24; ++p) {
        zv::PlayerRow r;
        r.nazev = "Hráč" + std::to_string(p);
        r.trida = zv::TridaHrace{"carodej", "Čaroděj", "ikony/carodej.png"};
        r.server_id = 2001;
        r.poskozeni = 41'152'263;
        r.dps = 131'687.2;
        r.aktivni_s = 312.5;
        r.podil = 1.0 / 24;
        for (std::uint32_t k = 0; k < skill_rows; ++k) {
            zv::SkillRadek row{11'000'000 + k, "Dovednost " + std::to_string(k), "ikony/skill.png", 2'743'484, 117,
                               0.213, 0.0667};
            r.skilly_leceni.push_back(row);
            r.skilly_pohlceno.push_back(row);
            r.skilly_stity.push_back(row);
            r.skilly_dt.push_back(row);
            r.skilly_detail.push_back(row);
            if (k < 5)
                r.skilly.emplace_back(row.id, row.poskozeni);
        }
        r.zdroje_leceni.assign(10, {"Léčitel", 40'000});
        r.prijemci_stitu.assign(10, {"Tank", 30'000});
        f.radky.push_back(std::move(r));
    }
    s.souboj = std::move(f);
    return s;
}

void BM_SerializeBusyStatus(benchmark::State& state)
{
    const auto status = busy_status(static_cast<std::uint32_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        zv::JsonWriter w;
        zv::serialize_meter_status(status, w);
        bytes = w.text().size();
        benchmark::DoNotOptimize(w.text().data());
    }
    state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SerializeBusyStatus)->Arg(15)->Arg(40)->Unit(benchmark::kMicrosecond);

// The tick reserves the size of the previous record, so the text is not copied as it grows.
void BM_SerializeBusyStatusReserved(benchmark::State& state)
{
    const auto status = busy_status(static_cast<std::uint32_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        zv::JsonWriter w;
        w.reserve(bytes + bytes / 8);
        zv::serialize_meter_status(status, w);
        bytes = w.text().size();
        benchmark::DoNotOptimize(w.text().data());
    }
    state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SerializeBusyStatusReserved)->Arg(15)->Arg(40)->Unit(benchmark::kMicrosecond);

} // namespace
