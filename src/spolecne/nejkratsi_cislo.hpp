#pragma once
// The shortest decimal that reads back as a double. The status record writes
// thousands of doubles at every tick, and the standard library's shortest
// conversion was most of its cost.

#include <cstdint>

namespace zv {

// v = digits × 10^exponent, with no trailing zeros in `digits`. Of several
// shortest decimals the one nearest v is taken, and of two equally near the
// one with an even last digit.
struct ShortestDecimal {
    std::uint64_t digits = 0;
    int exponent = 0;
};

// `v` must be finite and greater than zero.
ShortestDecimal shortest_decimal(double v);

} // namespace zv
