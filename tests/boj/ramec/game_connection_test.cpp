/*
 * Checks how the game connection is picked among the flows by counting valid time syncs. Messages
 * of a flow that has not been chosen wait in its backlog; the third valid sync makes the flow a
 * candidate, and on takeover the backlog is dispatched in order with its original capture times.
 * An existing game connection gives way after five seconds of silence or when its flow is no
 * longer in the table. Harness holds the flow table, the chosen key and the dispatched list, which
 * successive packets share.
 */
#include "boj/ramec/game_connection.hpp"

#include "podpora/payload_builder.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace zv {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kNow = 1'700'000'000'000;

GameMessage sync_message(std::int64_t server_ms) { return GameMessage{54, test::PayloadBuilder().i64le(server_ms).take()}; }

ConnectionKey key(std::uint16_t port) { return ConnectionKey{0, Endpoint{{10, 0, 0, 2}, port}, Endpoint{{10, 0, 0, 1}, 7777}}; }

struct Harness {
    FlowTable table;
    std::optional<ConnectionKey> game;
    std::vector<TimedMessage> dispatched;

    GameFlow& flow(std::uint16_t port) { return table.find_or_insert(key(port), game); }

    // Stands for one packet: the flow is found or created, stamped with the packet time, then
    // given the messages. The stamp is what a later takeover attempt has to compare with to tell
    // how long the game connection has been quiet.
    DeliveryOutcome take(std::uint16_t port, std::vector<GameMessage> messages, std::uint64_t ms)
    {
        GameFlow& f = flow(port);
        f.last_seen = ms;
        return take_packet_messages(f, messages, ms, game, table, dispatched);
    }
};

TEST(TimeSync, Validity)
{
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto umax = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        std::string name;
        GameMessage message;
        std::uint64_t capture_ms;
        bool valid;
    };
    // The limit is one day, 86,400,000 ms, inclusive in both directions. The distance must be
    // taken without overflow: -1000 against 86,399,000 is exactly one day and valid, while the
    // largest server time and the largest capture time are 2^63 apart and are not.
    const Case cases[] = {
        {"same time", sync_message(kNow), kNow, true},
        {"a day ahead", sync_message(kNow + 86'400'000), kNow, true},
        {"a day and 1 ms ahead", sync_message(kNow + 86'400'001), kNow, false},
        {"a day behind", sync_message(kNow - 86'400'000), kNow, true},
        {"a day and 1 ms behind", sync_message(kNow - 86'400'001), kNow, false},
        {"nine bytes", GameMessage{54, test::PayloadBuilder().i64le(kNow).u8(0).take()}, kNow, false},
        {"seven bytes", GameMessage{54, Bytes(7, 0)}, 0, false},
        {"other code", GameMessage{55, test::PayloadBuilder().i64le(kNow).take()}, kNow, false},
        {"most negative server time", sync_message(min), kNow, false},
        {"most negative against time 0", sync_message(min), 0, false},
        {"negative within a day of 0", sync_message(-86'400'000), 0, true},
        {"negative a day and 1 ms from 0", sync_message(-86'400'001), 0, false},
        {"negative against a small capture time", sync_message(-1000), 86'399'000, true},
        {"largest server time", sync_message(max), kNow, false},
        {"largest capture time", sync_message(max), umax, false},
        {"largest server time near it", sync_message(max), static_cast<std::uint64_t>(max) + 86'400'000, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_valid_time_sync(c.message, c.capture_ms), c.valid) << c.name;
}

TEST(GameConnection, ThirdSyncChoosesAndReplaysTheBacklogWithItsTimes)
{
    Harness h;
    const GameMessage other{0x0438, Bytes{7}};
    auto first = h.take(1, {sync_message(kNow), other, sync_message(kNow)}, kNow);
    EXPECT_FALSE(first.game_connection_packet);
    EXPECT_TRUE(h.dispatched.empty());
    EXPECT_EQ(h.flow(1).time_sync_count, 2u);

    auto second = h.take(1, {other, sync_message(kNow + 40)}, kNow + 40);
    EXPECT_TRUE(second.took_over);
    EXPECT_TRUE(second.game_connection_packet);
    // Three messages waited from the first packet and two came with the second; the sync that
    // decides is itself dispatched, last.
    EXPECT_EQ(second.dispatched, 5u);
    ASSERT_EQ(h.dispatched.size(), 5u);
    const std::uint64_t times[] = {kNow, kNow, kNow, kNow + 40, kNow + 40};
    const std::uint16_t codes[] = {54, 0x0438, 54, 0x0438, 54};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(h.dispatched[i].capture_ms, times[i]) << i;
        EXPECT_EQ(h.dispatched[i].message.code, codes[i]) << i;
    }
    EXPECT_EQ(h.game, key(1));
    EXPECT_TRUE(h.flow(1).backlog.empty());
    EXPECT_EQ(h.flow(1).backlog_bytes, 0u);

    // From now on messages go straight through with their packet's time.
    auto live = h.take(1, {other, other}, kNow + 90);
    EXPECT_FALSE(live.took_over);
    EXPECT_EQ(live.dispatched, 2u);
    EXPECT_EQ(h.dispatched.size(), 7u);
    EXPECT_EQ(h.dispatched.back().capture_ms, kNow + 90);
    EXPECT_EQ(h.flow(1).time_sync_count, 3u);
}

TEST(GameConnection, InvalidSyncsDoNotCount)
{
    Harness h;
    // Three messages with code 54 fail, two by one millisecond and one by its nine-byte payload,
    // so the two good ones that follow bring the count to 2, one short of a takeover.
    h.take(1, {sync_message(kNow + 86'400'001), sync_message(kNow - 86'400'001), GameMessage{54, Bytes(9, 0)}}, kNow);
    h.take(1, {sync_message(kNow), sync_message(kNow)}, kNow);
    EXPECT_FALSE(h.game);
    EXPECT_EQ(h.flow(1).time_sync_count, 2u);
}

TEST(GameConnection, TakeoverWaitsForFiveQuietSeconds)
{
    struct Case {
        std::uint64_t quiet_ms;
        bool takes_over;
    };
    // Flow 2 has its three syncs in a single packet, so the count is met and the silence alone
    // decides: 4999 ms is too short, 5000 is enough.
    for (const Case& c : {Case{4999, false}, Case{5000, true}, Case{0, false}}) {
        Harness h;
        h.take(1, {sync_message(kNow), sync_message(kNow), sync_message(kNow)}, kNow);
        ASSERT_EQ(h.game, key(1));
        h.take(2, {sync_message(kNow), sync_message(kNow), sync_message(kNow)}, kNow + c.quiet_ms);
        EXPECT_EQ(h.game == key(2), c.takes_over) << c.quiet_ms;
    }
}

TEST(GameConnection, PacketTimeEarlierThanTheGameConnectionsCountsAsNoQuiet)
{
    Harness h;
    h.take(1, {sync_message(kNow), sync_message(kNow), sync_message(kNow)}, kNow);
    // The times are unsigned, so a bare subtraction here would wrap to a huge silence and hand the
    // connection over.
    h.take(2, {sync_message(kNow), sync_message(kNow), sync_message(kNow)}, kNow - 10'000);
    EXPECT_EQ(h.game, key(1));
}

TEST(GameConnection, GameConnectionMissingFromTheTableIsReplaced)
{
    Harness h;
    // This key was never inserted, so there is no last packet time to wait on.
    h.game = key(9);
    const auto out = h.take(2, {sync_message(kNow), sync_message(kNow), sync_message(kNow)}, kNow);
    EXPECT_TRUE(out.took_over);
    EXPECT_EQ(h.game, key(2));
}

TEST(GameConnection, BacklogIsBoundedWithAPerMessageOverhead)
{
    const std::uint64_t item = 1000 + kBacklogItemOverhead;
    // Leaves room for at least one but less than two more items, so the last message can fill the
    // bound to the byte; the check below keeps the subtraction of the overhead from wrapping.
    const std::uint64_t fit = kMaxBacklogBytes / item - 1;
    const std::uint64_t rest = kMaxBacklogBytes - fit * item;
    ASSERT_GE(rest, kBacklogItemOverhead);
    struct Case {
        std::string name;
        std::uint64_t last_payload;
        std::size_t dropped;
    };
    const Case cases[] = {
        {"exactly the bound is kept whole", rest - kBacklogItemOverhead, 0},
        {"one byte more drops the oldest", rest - kBacklogItemOverhead + 1, 1},
    };
    for (const Case& c : cases) {
        Harness h;
        for (std::uint64_t i = 0; i < fit; ++i)
            h.take(1, {GameMessage{static_cast<std::uint16_t>(i), Bytes(1000, 1)}}, kNow);
        h.take(1, {GameMessage{0xAAAA, Bytes(c.last_payload, 2)}}, kNow);
        const GameFlow& f = h.flow(1);
        EXPECT_EQ(f.backlog.size(), fit + 1 - c.dropped) << c.name;
        // Codes count up from 0, so the front code equals the number of messages dropped.
        EXPECT_EQ(f.backlog.front().message.code, c.dropped) << c.name;
        EXPECT_LE(f.backlog_bytes, kMaxBacklogBytes) << c.name;
    }
}

TEST(GameConnection, MillionsOfEmptyMessagesCannotGrowTheBacklog)
{
    Harness h;
    std::vector<GameMessage> many(100'000, GameMessage{141, {}});
    // Feeds a million messages without payload; only the overhead charged for each one limits
    // them.
    for (int i = 0; i < 10; ++i)
        h.take(1, many, kNow);
    EXPECT_EQ(h.flow(1).backlog.size(), kMaxBacklogBytes / kBacklogItemOverhead);
}

} // namespace
} // namespace zv
