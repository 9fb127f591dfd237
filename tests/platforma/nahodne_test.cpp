/*
 * Checks that random_hex writes two lowercase digits a byte, so 16 bytes give 32 characters, that
 * two calls differ, and that zero bytes give an empty text, not an error.
 */
#include "platforma/nahodne.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zv::platforma {
namespace {

TEST(SecureRandom, HexOfTheAskedLengthAndNeverTheSame)
{
    auto a = random_hex(16);
    auto b = random_hex(16);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a.value().size(), 32u);
    EXPECT_EQ(a.value().find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a.value(), b.value());
    auto none = random_hex(0);
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(none.value(), "");
}

} // namespace
} // namespace zv::platforma
