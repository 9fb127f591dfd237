#include "boj/katalogy/pristup.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

// Alone in its program, so nothing else has built the buff catalog before.
TEST(PeekBuffCatalog, NeverBuildsAndSeesTheBuiltOne)
{
    EXPECT_EQ(peek_buff_catalog(), nullptr);
    EXPECT_EQ(peek_buff_catalog(), nullptr);
    const Catalog<BuffKatalog>& built = load_buff_catalog();
    EXPECT_EQ(peek_buff_catalog(), &built);
    EXPECT_EQ(built.count(22'101'031), 1u);
}

} // namespace
} // namespace zv
