#pragma once
// Turns arbitrary bytes into a run of game messages through the dispatcher on
// a fresh meter state. Shared by the libFuzzer target and the smoke test.

#include <cstddef>
#include <cstdint>

namespace zv::test {

// Layout: one byte of feature switches, then records of
// [code selector u8][code low u8][time step u8][length u8][payload].
// A selector below the number of known codes picks that code; otherwise the
// selector and the low byte form the code.
void run_dispatch_fuzz_input(const std::uint8_t* data, std::size_t size);

} // namespace zv::test
