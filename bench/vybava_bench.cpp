// Inventory payloads at the largest frame size: the record scan with its
// soulbind search must stay linear in the payload's length.
#include "boj/vybava/equipment_tracker.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

void put_le(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put_record(std::vector<std::uint8_t>& out, std::uint64_t serial, std::uint32_t item, bool with_block)
{
    const std::size_t start = out.size();
    out.push_back(1);
    put_le(out, serial, 8);
    put_le(out, item, 4);
    put_le(out, 1, 8);
    out.push_back(11);
    put_le(out, 1, 4);
    out.push_back(0);
    out.resize(out.size() + 8);
    out.push_back(5);
    out.resize(start + 40);
    if (!with_block)
        return;
    out.push_back(8);
    for (std::uint16_t id = 1; id <= 8; ++id) {
        put_le(out, id, 2);
        put_le(out, 500, 4);
    }
    out.push_back(8);
    for (std::uint16_t id = 1; id <= 8; ++id) {
        put_le(out, id, 2);
        put_le(out, 0, 4);
    }
}

// Records with full soulbind blocks back to back.
void BM_ReadItemsDensePayload(benchmark::State& state)
{
    std::vector<std::uint8_t> payload;
    for (std::uint64_t serial = 0x10000; payload.size() < 64 * 1024 - 200; ++serial)
        put_record(payload, serial, 1'000'200, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(zv::read_equipment_items(payload));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_ReadItemsDensePayload);

// Records without blocks whose ranges all reach the payload's end: each
// record's search would otherwise walk the rest of the payload.
void BM_ReadItemsLongRanges(benchmark::State& state)
{
    std::vector<std::uint8_t> payload;
    for (std::uint64_t serial = 0x10000; payload.size() < 64 * 1024 - 200; ++serial)
        put_record(payload, serial, 1'000'200, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(zv::read_equipment_items(payload));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_ReadItemsLongRanges);

} // namespace
