/*
 * Exercises the table that holds per-connection state under a key of source index and both
 * endpoints. Flows enter through find_or_insert, which returns the existing entry or makes a new
 * one, and leave through remove or through an eviction when a new key meets a full table. The
 * optional game key passed on insertion names the flow that an eviction must spare. The tests fix
 * which flows are evicted and that a returning or replaced flow carries nothing over.
 */
#include "boj/ramec/flow_table.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zv {
namespace {

// Spreads n over the last two address octets, so numbers below 65536 give distinct keys; key(1000)
// has the source 10.0.3.232.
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
    // Asking again for a known key returns the stored flow, so the count set here is seen by find
    // and the size stays at 3.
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
    // The table holds 64 flows: dropping 10 uncounted ones and adding the new one leaves 55. With
    // no uncounted flow to drop besides the game connection, the whole table but that one goes,
    // which leaves it and the newcomer.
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

// A flow that left the table must come back under its next key as if new:
// anything kept from the old connection would corrupt the new one's stream.
TEST(FlowTable, AFlowThatLeftComesBackFresh)
{
    auto fill = [](GameFlow& f) {
        f.expected = 77;
        f.stored.push_back(StoredSegment{90, {1, 2, 3}});
        f.pending_bytes = 3;
        f.gap_start = 5;
        f.stream = {0x0E, 0x00};
        f.synced = true;
        f.backlog.push_back(TimedMessage{GameMessage{54, {9}}, 12});
        f.backlog_bytes = 65;
        f.last_seen = 1234;
        f.time_sync_count = 2;
    };
    auto expect_fresh = [](const GameFlow* f, const ConnectionKey& k, const std::string& how) {
        ASSERT_NE(f, nullptr) << how;
        EXPECT_EQ(f->key, k) << how;
        EXPECT_FALSE(f->expected) << how;
        EXPECT_TRUE(f->stored.empty()) << how;
        EXPECT_EQ(f->pending_bytes, 0u) << how;
        EXPECT_FALSE(f->gap_start) << how;
        EXPECT_TRUE(f->stream.empty()) << how;
        EXPECT_FALSE(f->synced) << how;
        EXPECT_TRUE(f->backlog.empty()) << how;
        EXPECT_EQ(f->backlog_bytes, 0u) << how;
        EXPECT_EQ(f->last_seen, 0u) << how;
        EXPECT_EQ(f->time_sync_count, 0u) << how;
    };

    FlowTable removed;
    fill(removed.find_or_insert(key(1), std::nullopt));
    ASSERT_TRUE(removed.remove(key(1)));
    expect_fresh(&removed.find_or_insert(key(2), std::nullopt), key(2), "after a FIN or RST");
    EXPECT_EQ(removed.size(), 1u);

    FlowTable evicted;
    for (std::uint32_t i = 0; i < kMaxFlows; ++i) {
        fill(evicted.find_or_insert(key(i), std::nullopt));
        // fill left the count at 2; zero makes these flows the ones an eviction takes first.
        evicted.find(key(i))->time_sync_count = 0;
    }
    expect_fresh(&evicted.find_or_insert(key(1000), std::nullopt), key(1000), "after an eviction");
    // The first 63 insertions fill the table to 64 with uncounted flows; the last one evicts them
    // all, so only that flow remains at the end.
    for (std::uint32_t i = 0; i < kMaxFlows; ++i)
        expect_fresh(&evicted.find_or_insert(key(2000 + i), std::nullopt), key(2000 + i), "refilled");
    EXPECT_EQ(evicted.size(), 1u);

    // The same key returning is a new connection too.
    fill(evicted.find_or_insert(key(1000), std::nullopt));
    ASSERT_TRUE(evicted.remove(key(1000)));
    expect_fresh(&evicted.find_or_insert(key(1000), std::nullopt), key(1000), "same key again");
}

} // namespace
} // namespace zv
