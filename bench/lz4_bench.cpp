// Our LZ4 block decoder against liblz4's LZ4_decompress_safe on the same blocks.
#include "boj/ramec/lz4_block.hpp"

#include <benchmark/benchmark.h>
#include <lz4.h>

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

void BM_Lz4Ours(benchmark::State& state)
{
    const Bytes& data = input(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    const Bytes block = compress(data);
    Bytes out(data.size());
    for (auto _ : state) {
        auto n = zv::decode_lz4_block(block, out);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_Lz4Liblz4(benchmark::State& state)
{
    const Bytes& data = input(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    const Bytes block = compress(data);
    Bytes out(data.size());
    for (auto _ : state) {
        int n = LZ4_decompress_safe(reinterpret_cast<const char*>(block.data()), reinterpret_cast<char*>(out.data()),
            static_cast<int>(block.size()), static_cast<int>(out.size()));
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

// Arguments: content (0 game-like, 1 random, 2 zeros), decompressed size.
void sizes(benchmark::internal::Benchmark* b)
{
    for (int kind : {0, 1, 2})
        for (int size : {4096, 65536, 1 << 20})
            b->Args({kind, size});
}

} // namespace

BENCHMARK(BM_Lz4Ours)->Apply(sizes);
BENCHMARK(BM_Lz4Liblz4)->Apply(sizes);
