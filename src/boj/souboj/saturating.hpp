#pragma once
// Saturating sums and the clamped conversion of credits for the tallies.

#include <cmath>
#include <cstdint>
#include <limits>

namespace zv {

constexpr std::uint64_t add_sat(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

constexpr std::uint32_t add_sat(std::uint32_t a, std::uint32_t b)
{
    return a > std::numeric_limits<std::uint32_t>::max() - b ? std::numeric_limits<std::uint32_t>::max() : a + b;
}

// Rounded half away from zero; NaN and negatives give 0, values beyond the
// range the largest u64 (a plain cast would be undefined there).
inline std::uint64_t clamp_to_u64(double value)
{
    if (!(value > 0))
        return 0;
    const double rounded = std::round(value);
    if (rounded >= 18446744073709551616.0)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(rounded);
}

// A quotient whose divisor may be 0, and whose result must stay finite.
inline double ratio_or_zero(double numerator, double divisor)
{
    if (divisor == 0)
        return 0;
    const double r = numerator / divisor;
    return std::isfinite(r) ? r : 0;
}

} // namespace zv
