#pragma once
// One fuzz input through the stream cutter, expand_game_frame, the LZ4 block
// decoder and the whole packet path. Aborts when an invariant breaks, so the
// libFuzzer target and the seeded unit test share one body.

#include <cstdint>
#include <span>

namespace zv::test {

void run_framing_fuzz_input(std::span<const std::uint8_t> data);

} // namespace zv::test

#include <vector>

namespace zv::test {

// Inputs that reach deep: synced streams with containers, valid and broken LZ4
// blocks, and packet runs of every link type, each with its mode bytes in front.
std::vector<std::vector<std::uint8_t>> framing_fuzz_seeds();

} // namespace zv::test
