/*
 * Checks that both conversions give microseconds since 1970. A FILETIME before 1970 becomes 0 and
 * the part below a microsecond is dropped; the pcap seconds and microseconds are joined in 64
 * bits.
 */
#include "boj/zachyt/capture_time.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(CaptureTime, FiletimeCountsFrom1970InWholeMicroseconds)
{
    struct Case {
        std::uint64_t filetime;
        std::uint64_t expected;
    };
    // FILETIME counts units of 100 ns, so 9 units past 1970 still give 0 and 10 give 1.
    for (auto c : {Case{0, 0}, Case{116444735999999999ull, 0}, Case{116444736000000000ull, 0},
                   Case{116444736000000009ull, 0}, Case{116444736000000010ull, 1},
                   // 2023-11-14 22:13:20.250000 UTC
                   Case{116444736000000000ull + 17'000'000'002'500'000ull, 1'700'000'000'250'000ull}}) {
        EXPECT_EQ(capture_time_from_filetime(c.filetime), c.expected) << c.filetime;
    }
}

TEST(CaptureTime, PcapHeaderFieldsAreUnsigned32Bit)
{
    EXPECT_EQ(capture_time_from_pcap(1'700'000'000u, 250'000u), 1'700'000'000'250'000ull);
    // A time past 2038 read as unsigned does not turn negative.
    EXPECT_EQ(capture_time_from_pcap(0xFFFFFFFFu, 999'999u), 4'294'967'295'999'999ull);
}

} // namespace
} // namespace zv
