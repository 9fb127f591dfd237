// The fuzz body over mutated seeds with a fixed random source, so every build
// (the sanitizer build included) runs it; scripts/fuzz runs it under libFuzzer.
#include "podpora/framing_fuzz_body.hpp"

#include <gtest/gtest.h>

#include <random>

namespace zv {
namespace {

std::vector<std::uint8_t> mutate(std::vector<std::uint8_t> input, std::mt19937& rng)
{
    const int steps = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < steps && input.size() > 2; ++i) {
        // The first two bytes choose the mode; mutating them too lets seeds cross modes.
        const std::size_t at = rng() % input.size();
        switch (rng() % 5) {
        case 0: input[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
        case 1: input[at] = static_cast<std::uint8_t>(rng()); break;
        case 2: input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(rng())); break;
        case 3: input.erase(input.begin() + static_cast<std::ptrdiff_t>(at)); break;
        default: input.resize(at + 1); break;
        }
    }
    return input;
}

TEST(FramingFuzz, MutatedSeedsKeepEveryInvariant)
{
    const auto seeds = test::framing_fuzz_seeds();
    ASSERT_FALSE(seeds.empty());
    std::mt19937 rng(1234);
    for (const auto& seed : seeds)
        test::run_framing_fuzz_input(seed);
    for (int round = 0; round < 30000; ++round)
        test::run_framing_fuzz_input(mutate(seeds[rng() % seeds.size()], rng));
}

} // namespace
} // namespace zv
