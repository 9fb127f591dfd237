// The world and currency stages scan whole payloads byte by byte; a full
// inventory is the largest payload they see, and it must not hold up the
// processing thread.

#include "boj/meny/currency_tracker.hpp"
#include "boj/svet/world_tracker.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

std::vector<std::uint8_t> noise(std::size_t size)
{
    std::mt19937 rng(7);
    std::vector<std::uint8_t> out(size);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng());
    return out;
}

void currency_scan(benchmark::State& state)
{
    const auto payload = noise(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(zv::scan_currency_records(payload));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(currency_scan)->Arg(4096)->Arg(65536);

void full_inventory(benchmark::State& state)
{
    const auto payload = noise(65536);
    std::int64_t time = 1'700'000'000'000;
    zv::CurrencyPart part;
    for (auto _ : state) {
        zv::handle_inventory(part, zv::InventoryMessage::Full, payload, time);
        time += 20'000;
    }
}
BENCHMARK(full_inventory);

void abyss_scan(benchmark::State& state)
{
    const auto payload = noise(8192);
    zv::WorldPart world;
    for (auto _ : state)
        zv::handle_abyss_events(world, payload, 1'700'000'000'000, zv::CoresToo::Yes);
}
BENCHMARK(abyss_scan);

} // namespace
