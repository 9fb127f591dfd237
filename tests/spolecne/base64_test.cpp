/*
 * Checks base64 in both directions on known pairs, and that malformed text is refused.
 */
#include "spolecne/base64.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

using namespace std::string_literals;

TEST(Base64, RoundTripsAndRefusesMalformedText)
{
    // The s suffix keeps the zero byte inside the last plain text.
    const std::pair<std::string, std::string> known[] = {
        {""s, ""s}, {"f"s, "Zg=="s}, {"fo"s, "Zm8="s}, {"foo"s, "Zm9v"s}, {"foob"s, "Zm9vYg=="s}, {"\xff\x00\xfe"s, "/wD+"s}};
    for (const auto& [plain, coded] : known) {
        EXPECT_EQ(base64_encode(plain), coded);
        auto back = base64_decode(coded);
        ASSERT_TRUE(back.ok()) << coded;
        EXPECT_EQ(back.value(), plain);
    }
    // In order: missing padding, too much padding, text after padding, a line break, a
    // URL-alphabet sign, leading padding.
    for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9v\n", "Zm-v", "=Zm9"})
        EXPECT_FALSE(base64_decode(bad).ok()) << bad;
}

} // namespace
} // namespace zv
