#include "boj/ramec/flow_table.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

ConnectionKey key(std::uint32_t n, std::uint64_t source_index = 0)
{
    return ConnectionKey{source_index, Endpoint{{10, 0, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)}, 40000},
        Endpoint{{10, 0, 0, 1}, 7777}};
}

TEST(FlowTable, KeysDifferBySourceAndDirection)
{
    FlowTable t;
    t.find_or_insert(key(1), std::nullopt);
    t.find_or_insert(key(1, 1), std::nullopt);
    ConnectionKey reverse{0, key(1).destination, key(1).source};
    t.find_or_insert(reverse, std::nullopt);
    t.find_or_insert(key(1), std::nullopt).time_sync_count = 4;
    EXPECT_EQ(t.size(), 3u);
    EXPECT_EQ(t.find(key(1))->time_sync_count, 4u);
    EXPECT_EQ(t.find(key(1))->key, key(1));
    EXPECT_TRUE(t.remove(key(1)));
    EXPECT_FALSE(t.remove(key(1)));
    EXPECT_EQ(t.find(key(1)), nullptr);
}

TEST(FlowTable, FullTableEvicts)
{
    struct Case {
        std::string name;
        std::uint32_t uncounted;
        std::size_t left_after_insert;
    };
    const Case cases[] = {
        {"flows without time syncs go first", 10, 55},
        {"all counted: everything but the game connection goes", 0, 2},
        {"only the game connection was counted", 63, 2},
    };
    for (const Case& c : cases) {
        FlowTable t;
        const std::optional<ConnectionKey> game = key(0);
        for (std::uint32_t i = 0; i < kMaxFlows; ++i)
            t.find_or_insert(key(i), game).time_sync_count = i >= 1 && i <= c.uncounted ? 0 : 1;
        ASSERT_EQ(t.size(), kMaxFlows);
        // The game connection survives even when it has no count of its own.
        t.find(key(0))->time_sync_count = 0;
        t.find_or_insert(key(1000), game);
        EXPECT_EQ(t.size(), c.left_after_insert) << c.name;
        EXPECT_NE(t.find(key(0)), nullptr) << c.name;
        EXPECT_NE(t.find(key(1000)), nullptr) << c.name;
    }
}

TEST(FlowTable, LookupOfAKnownKeyNeverEvicts)
{
    FlowTable t;
    for (std::uint32_t i = 0; i < kMaxFlows; ++i)
        t.find_or_insert(key(i), std::nullopt);
    t.find_or_insert(key(5), std::nullopt);
    EXPECT_EQ(t.size(), kMaxFlows);
}

} // namespace
} // namespace zv
