#include "spolecne/nejkratsi_cislo.hpp"

#include <bit>

// The interval of reals that read back as v is scaled by a power of ten so
// that its ends fall a few units apart; the decimal with the most trailing
// zeros inside it, else the nearer of its two integer neighbours, is the answer.
// The scaling uses a 126-bit approximation of the power, rounded to odd, which
// keeps every comparison exact.

namespace zv {
namespace {

struct Power {
    std::uint64_t high; // upper 63 bits
    std::uint64_t low;  // lower 63 bits
};

constexpr Power powers[] = {
#include "spolecne/mocniny_deseti.inc"
};
constexpr int first_power = -324; // powers[i] scales by 10^-(first_power + i)

constexpr int significand_bits = 52;
constexpr std::uint64_t hidden_bit = std::uint64_t{1} << significand_bits;
constexpr int least_exponent = -1074;
constexpr std::uint64_t low63 = (std::uint64_t{1} << 63) - 1;

// floor(q·log10 2), floor(log10(3/4·2^q)) and floor(e·log2 10), exact over
// the exponents a double has.
int floor_log10_pow2(int q) { return static_cast<int>((q * 661'971'961'083LL) >> 41); }
int floor_log10_three_quarters_pow2(int q)
{
    return static_cast<int>((q * 661'971'961'083LL - 274'743'187'321LL) >> 41);
}
int floor_log2_pow10(int e) { return static_cast<int>((e * 913'124'641'741LL) >> 38); }

// floor(g·cp / 2^127), its last bit set when anything was cut off.
__extension__ typedef unsigned __int128 uint128;

std::uint64_t scale_round_to_odd(const Power& g, std::uint64_t cp)
{
    const auto x1 = static_cast<std::uint64_t>((static_cast<uint128>(g.low) * cp) >> 64);
    const auto y = static_cast<uint128>(g.high) * cp;
    const auto y0 = static_cast<std::uint64_t>(y);
    const auto y1 = static_cast<std::uint64_t>(y >> 64);
    const std::uint64_t z = (y0 >> 1) + x1;
    const std::uint64_t vbp = y1 + (z >> 63);
    return vbp | (((z & low63) + low63) >> 63);
}

ShortestDecimal trimmed(std::uint64_t digits, int exponent)
{
    // Ratios often end in long runs of zeros: strip eight and four at a time first.
    while (digits % 100'000'000 == 0) {
        digits /= 100'000'000;
        exponent += 8;
    }
    if (digits % 10'000 == 0) {
        digits /= 10'000;
        exponent += 4;
    }
    while (digits % 10 == 0) {
        digits /= 10;
        ++exponent;
    }
    return {digits, exponent};
}

// v = c·2^q.
ShortestDecimal to_decimal(int q, std::uint64_t c)
{
    // An even significand's neighbours' midpoints read back as v too.
    const std::uint64_t open = c & 1;
    const std::uint64_t cb = c << 2;
    const std::uint64_t cbr = cb + 2;
    std::uint64_t cbl;
    int k;
    if (c != hidden_bit || q == least_exponent) {
        cbl = cb - 2;
        k = floor_log10_pow2(q);
    } else {
        // A power of two: the gap below is half the gap above.
        cbl = cb - 1;
        k = floor_log10_three_quarters_pow2(q);
    }
    const int h = q + floor_log2_pow10(-k) + 2;
    const Power& g = powers[k - first_power];
    const std::uint64_t vb = scale_round_to_odd(g, cb << h);
    const std::uint64_t vbl = scale_round_to_odd(g, cbl << h);
    const std::uint64_t vbr = scale_round_to_odd(g, cbr << h);

    const std::uint64_t s = vb >> 2;
    if (s >= 10) {
        // The interval is narrower than ten units: at most one multiple of ten lies in it.
        const std::uint64_t sp10 = s / 10 * 10;
        const std::uint64_t tp10 = sp10 + 10;
        const bool lower_in = vbl + open <= sp10 << 2;
        const bool upper_in = (tp10 << 2) + open <= vbr;
        if (lower_in != upper_in)
            return trimmed(lower_in ? sp10 : tp10, k);
    }
    const std::uint64_t t = s + 1;
    const bool lower_in = vbl + open <= s << 2;
    const bool upper_in = (t << 2) + open <= vbr;
    if (lower_in != upper_in)
        return trimmed(lower_in ? s : t, k);
    const auto cmp = static_cast<std::int64_t>(vb - ((s + t) << 1));
    return trimmed(cmp < 0 || (cmp == 0 && (s & 1) == 0) ? s : t, k);
}

} // namespace

ShortestDecimal shortest_decimal(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const std::uint64_t fraction = bits & (hidden_bit - 1);
    const int biased = static_cast<int>((bits >> significand_bits) & 0x7ff);
    if (biased == 0)
        return to_decimal(least_exponent, fraction);

    const std::uint64_t c = hidden_bit | fraction;
    const int shift = least_exponent - 1 + biased; // v = c·2^shift
    // Integers below 2^53 are their own shortest form.
    if (shift < 0 && shift > -53) {
        const std::uint64_t whole = c >> -shift;
        if (whole << -shift == c)
            return trimmed(whole, 0);
    }
    return to_decimal(shift, c);
}

} // namespace zv
