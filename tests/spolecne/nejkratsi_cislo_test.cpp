/*
 * Checks shortest_decimal, which gives the fewest digits that still identify a double, as an
 * integer and a power of ten. A few known values are fixed by hand. All the other tests go through
 * expect_same, which compares the result with std::to_chars. They cover the edges of each
 * exponent, random bit patterns, and decimals, integers and powers of ten with their neighbours.
 * The random generators have fixed seeds, so a failure can be repeated.
 */
#include "spolecne/nejkratsi_cislo.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace zv {
namespace {

// The standard library's shortest form, as digits and exponent.
ShortestDecimal reference(double v)
{
    char text[64];
    const char* end = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific).ptr;
    std::string digits;
    const char* p = text;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.')
            digits.push_back(*p);
    int exp10 = 0;
    // std::from_chars doesn't accept a leading plus, so it is stepped over; a minus is left for it
    // to read.
    std::from_chars(p + 1 + (p[1] == '+'), end, exp10);
    ShortestDecimal out;
    std::from_chars(digits.data(), digits.data() + digits.size(), out.digits);
    // The exponent in the text belongs to the first digit, while the result's belongs to the last.
    // 123456.789 is written as 1.23456789e+05, which has nine digits, so 5 - 9 + 1 gives -3 for
    // the digits 123456789.
    out.exponent = exp10 - static_cast<int>(digits.size()) + 1;
    return out;
}

// A failed assertion leaves only this helper, so the calling loop goes on with the next value. The
// bit pattern is printed to name the exact double.
void expect_same(double v)
{
    const auto ours = shortest_decimal(v);
    const auto theirs = reference(v);
    ASSERT_TRUE(ours.digits == theirs.digits && ours.exponent == theirs.exponent)
        << std::bit_cast<std::uint64_t>(v) << ": " << ours.digits << "e" << ours.exponent << " instead of "
        << theirs.digits << "e" << theirs.exponent;
}

TEST(ShortestDecimal, KnownValues)
{
    struct Case { double v; std::uint64_t digits; int exponent; };
    // 9007199254740993.0 is rounded by the compiler to the even neighbour, hence the digits ending
    // in 992. Trailing zeros go into the exponent: 2000 is 2 with exponent 3.
    const Case cases[] = {
        {0.1, 1, -1},
        {1.0, 1, 0},
        {2000.0, 2, 3},
        {5e-324, 5, -324},
        {1e23, 1, 23},
        {9007199254740993.0, 9007199254740992, 0},
        {1.7976931348623157e308, 17976931348623157, 292},
        {2.2250738585072014e-308, 22250738585072014, -324},
        {0.3, 3, -1},
        {123456.789, 123456789, -3},
    };
    for (const auto& c : cases) {
        const auto d = shortest_decimal(c.v);
        EXPECT_EQ(d.digits, c.digits) << c.v;
        EXPECT_EQ(d.exponent, c.exponent) << c.v;
    }
}

TEST(ShortestDecimal, EveryExponentAtItsEdges)
{
    std::mt19937_64 random(7);
    // 0 stands for the subnormal numbers and 0x7fe for the largest finite ones; 0x7ff is left out
    // because it holds infinity and NaN.
    for (std::uint64_t biased = 0; biased < 0x7ff; ++biased) {
        // A fraction of 0 is a power of two, where the gap to the next lower double is usually
        // half the gap above, so the rounding interval is lopsided.
        const std::uint64_t fractions[] = {0, 1, 2, 3, (std::uint64_t{1} << 52) - 1, (std::uint64_t{1} << 51),
                                           random() & ((std::uint64_t{1} << 52) - 1)};
        for (auto fraction : fractions) {
            const double v = std::bit_cast<double>((biased << 52) | fraction);
            // Leaves out only zero, which comes from exponent 0 with fraction 0.
            if (v > 0)
                expect_same(v);
        }
    }
}

TEST(ShortestDecimal, RandomBitPatterns)
{
    std::mt19937_64 random(11);
    for (int i = 0; i < 1'000'000; ++i) {
        // The shift clears the sign bit, so only infinity, NaN and zero are left to filter out.
        const double v = std::bit_cast<double>(random() >> 1);
        if (std::isfinite(v) && v > 0)
            expect_same(v);
    }
}

TEST(ShortestDecimal, ShortDecimalsIntegersAndPowersOfTen)
{
    std::mt19937_64 random(13);
    for (int i = 0; i < 300'000; ++i) {
        // A decimal of 1 to 17 digits read as a double, and its neighbours.
        const int length = 1 + static_cast<int>(random() % 17);
        std::string text;
        for (int d = 0; d < length; ++d)
            text.push_back(static_cast<char>('0' + random() % 10));
        // The exponent runs from -330 to 309, past both ends of the range. When the text is out of
        // range, v stays 0 and the filter below drops it.
        text += "e" + std::to_string(static_cast<int>(random() % 640) - 330);
        double v = 0;
        std::from_chars(text.data(), text.data() + text.size(), v);
        for (double w : {v, std::nextafter(v, 0.0), std::nextafter(v, 1e308)})
            if (std::isfinite(w) && w > 0)
                expect_same(w);
    }
    for (int n = 1; n <= 100'000; ++n)
        expect_same(n);
    for (int e = -323; e <= 308; ++e) {
        // std::pow need not return the double nearest to the power of ten, so the doubles on both
        // sides are tried as well.
        const double p = std::pow(10.0, e);
        for (double w : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e308)})
            if (std::isfinite(w) && w > 0)
                expect_same(w);
    }
    for (double v : {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                     std::numeric_limits<double>::max(), 1.0 / 3.0, 2.0 / 3.0, 0.1 + 0.2})
        expect_same(v);
}

} // namespace
} // namespace zv
