// Our LZ4 block decoder against liblz4's LZ4_decompress_safe on the same blocks.
#include "boj/ramec/lz4_block.hpp"

#include <benchmark/benchmark.h>
#include <lz4.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Game-like content: short framed records with ids, counters and repeated names.
Bytes game_like(std::size_t size)
{
    std::mt19937 rng(42);
    const char* names[] = {"Vexaris", "Lumen", "Oda", "Kestrel of the Fen", "Marrow"};
    Bytes b;
    while (b.size() < size) {
        const std::size_t n = 20 + rng() % 180;
        b.push_back(static_cast<std::uint8_t>(n));
        b.push_back(0x04);
        b.push_back(0x38);
        for (std::size_t i = 0; i < n && b.size() < size; ++i) {
            if (i % 40 == 8) {
                for (const char* c = names[rng() % 5]; *c; ++c)
                    b.push_back(static_cast<std::uint8_t>(*c));
            } else {
                b.push_back(static_cast<std::uint8_t>(i < 12 ? rng() : i));
            }
        }
    }
    b.resize(size);
    return b;
}

Bytes random_bytes(std::size_t size)
{
    std::mt19937 rng(7);
    Bytes b(size);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(rng());
    return b;
}

Bytes compress(const Bytes& data)
{
    Bytes out(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(data.size()))));
    const int n = LZ4_compress_default(reinterpret_cast<const char*>(data.data()), reinterpret_cast<char*>(out.data()),
        static_cast<int>(data.size()), static_cast<int>(out.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

const Bytes& input(int kind, std::size_t size)
{
    static std::vector<std::pair<std::pair<int, std::size_t>, Bytes>> cache;
    for (auto& [k, v] : cache)
        if (k == std::make_pair(kind, size))
            return v;
    Bytes data = kind == 0 ? game_like(size) : kind == 1 ? random_bytes(size) : Bytes(size, 0);
    cache.push_back({{kind, size}, std::move(data)});
    return cache.back().second;
}

// Ours and liblz4's LZ4_decompress_safe timed in turns on the same block, a
// round of each per step: drift of a shared machine touches both alike.
// Reports each one's GB/s and ours as a share of liblz4's.
void BM_Lz4OursAgainstLiblz4(benchmark::State& state)
{
    const Bytes& data = input(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    const Bytes block = compress(data);
    Bytes out(data.size());
    // Enough decodes per round to outweigh the clock reads.
    const int per_round = static_cast<int>(std::max<std::size_t>(1, (4u << 20) / data.size()));
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, theirs{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < per_round; ++i) {
            auto n = zv::decode_lz4_block(block, out);
            benchmark::DoNotOptimize(n);
            benchmark::ClobberMemory();
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < per_round; ++i) {
            int n = LZ4_decompress_safe(reinterpret_cast<const char*>(block.data()), reinterpret_cast<char*>(out.data()),
                static_cast<int>(block.size()), static_cast<int>(out.size()));
            benchmark::DoNotOptimize(n);
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();
        ours += t1 - t0;
        theirs += t2 - t1;
    }
    const double bytes = static_cast<double>(state.iterations()) * per_round * static_cast<double>(data.size());
    const double ours_s = std::chrono::duration<double>(ours).count();
    const double theirs_s = std::chrono::duration<double>(theirs).count();
    state.counters["ours GB/s"] = bytes / ours_s / 1e9;
    state.counters["liblz4 GB/s"] = bytes / theirs_s / 1e9;
    state.counters["ours/liblz4"] = theirs_s / ours_s;
}

// Arguments: content (0 game-like, 1 random, 2 zeros), decompressed size.
void sizes(benchmark::internal::Benchmark* b)
{
    for (int kind : {0, 1, 2})
        for (int size : {4096, 65536, 1 << 20})
            b->Args({kind, size});
}

} // namespace

BENCHMARK(BM_Lz4OursAgainstLiblz4)->Apply(sizes)->MinTime(0.5);
