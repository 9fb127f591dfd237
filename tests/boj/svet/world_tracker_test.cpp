/*
 * Sends built messages through the dispatcher and checks what the world part of the state keeps
 * from them: server offset, abyss events, core owners, legion messages, notices and rewards. Two
 * marks are watched throughout, view_changed for what is shown and save_wanted for what has to be
 * stored, together with the change time zmeneno_ms. Most tests pair accepted messages with ones
 * that are wrong by a single byte or value, and then check that the latter leave the state alone.
 * Tables of cases use a fresh MeterState per row so that rows cannot affect each other.
 */
#include "boj/svet/world_tracker.hpp"

#include "boj/zpravy/dispatch.hpp"

#include "podpora/combat_payloads.hpp"
#include "podpora/fake_world_lookups.hpp"
#include "podpora/payload_builder.hpp"
#include "podpora/world_payloads.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace zv {
namespace {

using test::PayloadBuilder;

constexpr std::int64_t kT = 1'700'000'100'000; // a message time inside the game's window
constexpr std::uint32_t kBoss = 2'000'001;

// world refers into state, so state has to be declared first. feed goes through
// dispatch_game_message, so the message code and the payload length are tested along with the
// tracker.
struct WorldFixture : ::testing::Test {
    test::FakeWorldLookups lookups;
    MeterState state;
    WorldPart& world = state.world;

    WorldFixture()
    {
        lookups.bosses = {{kBoss, "Drak"}};
        lookups.items = {{1'000'000, "Kamen"}};
        world.lookups = &lookups;
    }
    void feed(const GameMessage& m, std::int64_t time = kT) { dispatch_game_message(state, m, time); }
    // Sets the change time to 1, a value no message here would write, so that any later update of
    // it can be seen.
    void clear_marks()
    {
        world.view_changed = false;
        world.save_wanted = false;
        world.snapshot.zmeneno_ms = 1;
    }
    // Has a meaning after clear_marks, which puts the three values into the state compared here.
    bool untouched() const { return !world.view_changed && !world.save_wanted && world.snapshot.zmeneno_ms == 1; }
};

// Joins the parts without separators or a count, so the scanner has to find the records by their
// content.
GameMessage abyss_message(std::uint16_t code, const std::vector<std::vector<std::uint8_t>>& parts)
{
    PayloadBuilder b;
    for (const auto& part : parts)
        b.bytes(part);
    return b.message(code);
}

// The message time is the server time minus the offset, and without an offset the server time is
// used as it is. The result is unsigned, so a negative one is held at zero.
TEST(ServerTimeConversion, NeverOverflows)
{
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(server_to_message_time(1'700'000'001'000, 5000), 1'699'999'996'000u);
    EXPECT_EQ(server_to_message_time(1'700'000'001'000, std::nullopt), 1'700'000'001'000u);
    EXPECT_EQ(server_to_message_time(5000, 5000), 0u);
    EXPECT_EQ(server_to_message_time(kMin, 1), 0u);
    // Subtracting a negative offset from the largest signed value passes the signed range but
    // still fits 64 unsigned bits. The line after it is the extreme: (2^63 - 1) + 2^63 is exactly
    // 2^64 - 1.
    EXPECT_EQ(server_to_message_time(kMax, -kMaxServerOffsetMs),
              static_cast<std::uint64_t>(kMax) + static_cast<std::uint64_t>(kMaxServerOffsetMs));
    EXPECT_EQ(server_to_message_time(kMax, kMin), std::numeric_limits<std::uint64_t>::max());
}

TEST_F(WorldFixture, ServerTimeBoundsAndOverflow)
{
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::int64_t server;
        std::int64_t time;
        std::optional<std::int64_t> offset;
    };
    // The offset is server time minus message time and is taken when it is less than 86,400,000 ms
    // in either direction. With extreme inputs the subtraction itself would overflow, so those
    // rows must end without an offset and not with a wrapped one. Negative times are allowed: -20
    // - (-10) gives -10.
    const Case cases[] = {
        {kT + 86'399'999, kT, 86'399'999},
        {kT + 86'400'000, kT, std::nullopt},
        {kT - 86'399'999, kT, -86'399'999},
        {kT - 86'400'000, kT, std::nullopt},
        {kMax, kMin, std::nullopt}, // the difference does not fit 64 bits
        {kMin, kMax, std::nullopt},
        {kMin, 1, std::nullopt},
        {kMax, kMax - 5, 5},
        {-20, -10, -10},
    };
    for (const Case& c : cases) {
        MeterState fresh;
        fresh.world.lookups = &lookups;
        dispatch_game_message(fresh, test::server_time(c.server), c.time);
        EXPECT_EQ(fresh.world.server_offset, c.offset) << c.server << " at " << c.time;
        EXPECT_FALSE(fresh.world.view_changed);
    }

    // The payload length has to match exactly; one byte less or one more leaves the offset empty
    // although the value would be plausible.
    GameMessage seven = test::server_time(kT + 5000);
    seven.payload.pop_back();
    GameMessage nine = test::server_time(kT + 5000);
    nine.payload.push_back(0);
    feed(seven);
    feed(nine);
    EXPECT_FALSE(world.server_offset);
}

TEST_F(WorldFixture, SavedOffsetMovesOnlyBeyondTheJitter)
{
    world.snapshot.posun_serveru_ms = 1000;
    clear_marks();
    // 3000 differs from the saved 1000 by exactly 2000 ms, which still counts as jitter. The live
    // offset follows at once, while the saved one stays, so small wobbles do not cause a file
    // write.
    feed(test::server_time(kT + 3000));
    EXPECT_EQ(world.server_offset, 3000);
    EXPECT_EQ(world.snapshot.posun_serveru_ms, 1000);
    EXPECT_TRUE(untouched());

    // One more millisecond makes the difference 2001, so the saved offset moves too and a save is
    // wanted. The view is not marked, because a new offset alone does not count as a visible
    // change.
    feed(test::server_time(kT + 3001));
    EXPECT_EQ(world.server_offset, 3001);
    EXPECT_EQ(world.snapshot.posun_serveru_ms, 3001);
    EXPECT_TRUE(world.save_wanted);
    EXPECT_FALSE(world.view_changed);
    EXPECT_EQ(world.snapshot.zmeneno_ms, 1u);

    // Converted abyss times use the current offset, not the saved one.
    feed(abyss_message(2275, {test::abyss_record({.id = 1001, .start = 1'700'000'004'001, .end = 1'700'000'004'001})}));
    ASSERT_EQ(world.snapshot.eventy.size(), 1u);
    // 1,700,000,004,001 less the offset 3001 gives this time.
    EXPECT_EQ(world.snapshot.eventy[0].od_ms, 1'700'000'001'000u);
}

// What each kind of message marks, in one table.
TEST_F(WorldFixture, FlagMatrix)
{
    const std::int64_t kEnd = 1'700'000'601'000;
    // These helpers write into the snapshot directly instead of sending messages, so they set no
    // marks and a row shows the effect of its own message.
    auto with_event = [](WorldPart& w) { w.snapshot.eventy = {{1001, 1, 0, 1'700'000'001'000, 1'700'000'601'000, 5}}; };
    auto with_cores = [](WorldPart& w) { w.snapshot.jadra = {{1001, 1}, {2001, 2}}; };
    auto with_legion = [](WorldPart& w) { w.snapshot.legie = {{"L", "uvod", "zprava", 5, 5}}; };
    // The stored kill is 59,999 ms before kT, one millisecond inside the window in which two kills
    // are merged.
    auto with_kill = [](WorldPart& w) { w.snapshot.bossove = {{kBoss, "Drak", {kT - 59'999}, {}, {}}}; };
    auto nothing = [](WorldPart&) {};
    struct Row {
        const char* event;
        std::function<void(WorldPart&)> prepare;
        GameMessage message;
        bool view;
        bool save;
    };
    // Event times share the tolerance of the offset: a move of 2000 ms is ignored and 2001 ms
    // counts. Full core lists are compared in order, so the same owners in another order are a
    // change, while 995 marks a change even when it repeats a known owner. A shown change is also
    // saved, but an offset move or a repeated legion message is saved without being shown.
    const Row rows[] = {
        {"offset moved 3001 from 0", nothing, test::server_time(kT + 3001), false, true},
        {"offset moved 2000", nothing, test::server_time(kT + 2000), false, false},
        {"227 end moved 2001", with_event, test::abyss_end(1001, kEnd + 2001), true, true},
        {"227 end moved 2000", with_event, test::abyss_end(1001, kEnd - 2000), false, false},
        {"227 unknown event", with_event, test::abyss_end(1002, kEnd + 9000), false, false},
        {"abyss event new", nothing, abyss_message(2275, {test::abyss_record({})}), true, true},
        {"abyss event again, moved 2000",
         with_event,
         abyss_message(1507, {test::abyss_record({.start = 1'700'000'003'000, .end = kEnd - 2000})}),
         false,
         false},
        {"abyss event moved 2001",
         with_event,
         abyss_message(2019, {test::abyss_record({.start = 1'700'000'003'001})}),
         true,
         true},
        {"abyss event other phase", with_event, abyss_message(2275, {test::abyss_record({.faze = 2})}), true, true},
        {"1507 cores differ",
         with_cores,
         abyss_message(1507, {test::core_record(1001, 1), test::core_record(2001, 1)}),
         true,
         true},
        {"2019 cores other order",
         with_cores,
         abyss_message(2019, {test::core_record(2001, 2), test::core_record(1001, 1)}),
         true,
         true},
        {"1507 cores equal",
         with_cores,
         abyss_message(1507, {test::core_record(1001, 1), test::core_record(2001, 2)}),
         false,
         false},
        {"995 repeats the owners", with_cores, abyss_message(995, {test::core_record(2001, 2)}), true, true},
        {"995 without a valid record", with_cores, abyss_message(995, {test::core_record(2001, 3)}), false, false},
        {"notice", nothing, test::system_notice(7, {"a"}), true, true},
        {"notice with a line feed", nothing, test::system_notice(7, {"a\nb"}), false, false},
        {"reward", nothing, test::rewards(3'000'000, {{1'000'000, 1}}), true, true},
        {"new legion message", with_legion, test::legion_message({"L", "x", "uvod", "jina zprava"}), true, true},
        {"legion message again", with_legion, test::legion_message({"L", "x", "jiny uvod", "zprava"}), false, true},
        {"boss kill recorded", nothing, test::npc_killed(kBoss), true, true},
        {"boss kill inside the window", with_kill, test::npc_killed(kBoss), false, false},
    };
    for (const Row& row : rows) {
        MeterState fresh;
        fresh.world.lookups = &lookups;
        row.prepare(fresh.world);
        // Set after the preparation, so that it holds whatever the row has put into the snapshot.
        fresh.world.snapshot.zmeneno_ms = 1;
        dispatch_game_message(fresh, row.message, kT);
        EXPECT_EQ(fresh.world.view_changed, row.view) << row.event;
        EXPECT_EQ(fresh.world.save_wanted, row.save) << row.event;
        // The change time moves with the view mark and not with the save mark; a save without a
        // visible change leaves it at 1.
        EXPECT_EQ(fresh.world.snapshot.zmeneno_ms, row.view ? static_cast<std::uint64_t>(kT) : 1u) << row.event;
    }
}

TEST_F(WorldFixture, AbyssScanSkipsDecoysByOneByte)
{
    // Its id, phase and pod differ from those of the decoys, so the checks below can tell which
    // record was taken.
    const test::AbyssRecordBytes valid{.id = 2002, .faze = 3, .pod = 3};
    // Each decoy breaks one rule: phase or pod out of range, an id outside 1000 to 9999, a start
    // after the end, or a time outside the accepted window.
    const test::AbyssRecordBytes decoys[] = {
        {.faze = 0}, {.pod = 4}, {.id = 999}, {.id = 10'000},
        {.start = 1'700'000'700'000, .end = 1'700'000'600'000}, // start after end
        {.end = 2'200'000'000'000}, {.start = 1'699'999'999'999},
    };
    for (const auto& decoy : decoys) {
        MeterState fresh;
        auto bytes = test::abyss_record(decoy);
        // A lone 0x01 in front, then the decoy, then a valid record right behind a 0x01.
        dispatch_game_message(fresh, abyss_message(2275, {{0x01}, bytes, {0x01}, test::abyss_record(valid)}), kT);
        // After a failed match the scan must move on by one byte. If it jumped a whole record from
        // the lone 0x01, it would lose its place and run past the valid record.
        ASSERT_EQ(fresh.world.snapshot.eventy.size(), 1u) << decoy.id << "/" << int(decoy.faze);
        const AbyssEvent& e = fresh.world.snapshot.eventy[0];
        EXPECT_EQ(e.id, 2002u);
        EXPECT_EQ(e.faze, 3);
        EXPECT_EQ(e.pod, 3);
        EXPECT_EQ(e.prijato_ms, static_cast<std::uint64_t>(kT));
    }

    // Edge values are records; the list stays in id order.
    feed(abyss_message(1507, {test::abyss_record({.id = 9999, .start = 1'700'000'000'000, .end = 2'199'999'999'999}),
                              test::abyss_record({.id = 1000})}));
    // The message brings 9999 before 1000, yet the list is sorted by id. The first start and the
    // last end are the outermost times still accepted.
    ASSERT_EQ(world.snapshot.eventy.size(), 2u);
    EXPECT_EQ(world.snapshot.eventy[0].id, 1000u);
    EXPECT_EQ(world.snapshot.eventy[1].id, 9999u);
    EXPECT_EQ(world.snapshot.eventy[1].do_ms, 2'199'999'999'999u);
}

TEST_F(WorldFixture, EventEndFollowsMessage227)
{
    // Sent 100 ms early so that the receive time can be seen to move to kT with the message that
    // follows.
    feed(abyss_message(2275, {test::abyss_record({.id = 1001})}), kT - 100);
    clear_marks();
    // The end moves from 1,700,000,601,000 by 99,000 ms, far beyond the tolerance. The start has
    // to stay as it was, since this message tells about the end alone.
    feed(test::abyss_end(1001, 1'700'000'700'000));
    EXPECT_EQ(world.snapshot.eventy[0].do_ms, 1'700'000'700'000u);
    EXPECT_EQ(world.snapshot.eventy[0].prijato_ms, static_cast<std::uint64_t>(kT));
    EXPECT_EQ(world.snapshot.eventy[0].od_ms, 1'700'000'001'000u);

    clear_marks();
    // One byte too many, and after it an end outside the accepted window. Both name a known event,
    // so the refusal comes from the message and not from the id.
    GameMessage thirteen = test::abyss_end(1001, 1'700'000'900'000);
    thirteen.payload.push_back(0);
    feed(thirteen);
    feed(test::abyss_end(1001, 2'200'000'000'000));
    EXPECT_TRUE(untouched());
    EXPECT_EQ(world.snapshot.eventy[0].do_ms, 1'700'000'700'000u);
}

TEST_F(WorldFixture, CoreOwners)
{
    // The scan returns records in payload order without sorting and steps over bad ones and the
    // stray byte 7 to reach the last record.
    EXPECT_EQ(scan_core_owners(PayloadBuilder{}
                                   .bytes(test::core_record(2005, 1))
                                   .bytes(test::core_record(1003, 0))
                                   .bytes(test::core_record(2005, 2)) // repeated id keeps the first owner
                                   .bytes(test::core_record(1004, 3))              // owner out of range
                                   .bytes(test::core_record(1006, 1, 2'000'000))   // check value out of range
                                   .bytes(test::core_record(1010, 1))              // not a core id
                                   .u8(7)
                                   .bytes(test::core_record(1009, 2))
                                   .build()),
              (std::vector<std::pair<std::uint32_t, std::uint8_t>>{{2005, 1}, {1003, 0}, {1009, 2}}));

    // 995 merges its records into the stored list and keeps that list in id order, so 1003 comes
    // first although it was sent second.
    feed(abyss_message(995, {test::core_record(2001, 1), test::core_record(1003, 0)}));
    ASSERT_EQ(world.snapshot.jadra.size(), 2u);
    EXPECT_EQ(world.snapshot.jadra[0].id, 1003u);
    EXPECT_EQ(world.snapshot.jadra[1].id, 2001u);
    EXPECT_EQ(world.snapshot.jadra_ms, static_cast<std::uint64_t>(kT));

    // Adds 1001, changes the owner of 2001 from 1 to 0 and leaves the unmentioned 1003 in place,
    // which makes three entries.
    feed(abyss_message(995, {test::core_record(1001, 2), test::core_record(2001, 0)}), kT + 5);
    ASSERT_EQ(world.snapshot.jadra.size(), 3u);
    EXPECT_EQ(world.snapshot.jadra[0].id, 1001u);
    EXPECT_EQ(world.snapshot.jadra[2].vlastnik, 0);

    // 1507 takes its list whole, in payload order; an equal list only moves the time.
    feed(abyss_message(1507, {test::core_record(2002, 1), test::core_record(1002, 2)}), kT + 10);
    // The three merged entries are gone, replaced by the two of this message, and 2002 stays ahead
    // of 1002 because the list is not sorted here.
    ASSERT_EQ(world.snapshot.jadra.size(), 2u);
    EXPECT_EQ(world.snapshot.jadra[0].id, 2002u);
    clear_marks();
    feed(abyss_message(1507, {test::core_record(2002, 1), test::core_record(1002, 2)}), kT + 20);
    EXPECT_TRUE(untouched());
    EXPECT_EQ(world.snapshot.jadra_ms, static_cast<std::uint64_t>(kT + 20));
    // 2275 carries no cores.
    feed(abyss_message(2275, {test::core_record(1005, 1)}), kT + 30);
    EXPECT_EQ(world.snapshot.jadra_ms, static_cast<std::uint64_t>(kT + 20));
}

TEST_F(WorldFixture, LegionMessages)
{
    // The second string is passed over. From the third on, the first neighbouring pair with at
    // least three characters in both is taken: "ab" and "abc" fail, "abc" and "x" fail, "x" and
    // "abcd" fail, "abcd" and "efgh" fit.
    feed(test::legion_message({"Legie", "skip", "ab", "abc", "x", "abcd", "efgh"}));
    ASSERT_EQ(world.snapshot.legie.size(), 1u);
    const ZpravaLegie& l = world.snapshot.legie[0];
    EXPECT_EQ(l.legie, "Legie");
    EXPECT_EQ(l.uvod, "abcd");
    EXPECT_EQ(l.zprava, "efgh");
    EXPECT_EQ(l.poprve_ms, static_cast<std::uint64_t>(kT));

    // Three code points are enough, whatever their byte length.
    feed(test::legion_message({"Legie", "skip", "čšž", "řťď"}), kT + 1);
    ASSERT_EQ(world.snapshot.legie.size(), 2u);
    EXPECT_EQ(world.snapshot.legie[0].zprava, "řťď");

    // The text alone identifies a message. "efgh" is already stored, so another legion name and
    // introduction add no entry; the old one keeps its introduction and its place, and just its
    // last time moves.
    feed(test::legion_message({"Jina", "skip", "jiny uvod", "efgh"}), kT + 2);
    ASSERT_EQ(world.snapshot.legie.size(), 2u);
    EXPECT_EQ(world.snapshot.legie[1].naposledy_ms, static_cast<std::uint64_t>(kT + 2));
    EXPECT_EQ(world.snapshot.legie[1].uvod, "abcd");

    clear_marks();
    feed(test::legion_message({"Legie", "skip", "ab", "cd"}));          // no pair of long strings
    feed(test::legion_message({"Legie"}));                               // no second string
    feed(PayloadBuilder{}.zeros(2).u8(0).short_string("abcd").short_string("efgh").message(906)); // empty first
    feed(test::legion_message({"Legie", "sk\tip", "abcd", "efgh"}));    // tab in the second string
    EXPECT_TRUE(untouched());

    // Ten new texts push out the two older ones, since the list holds ten with the newest in
    // front.
    for (int i = 0; i < 10; ++i)
        feed(test::legion_message({"L", "s", "uvod", "zprava " + std::to_string(i)}), kT + 100 + i);
    ASSERT_EQ(world.snapshot.legie.size(), 10u);
    EXPECT_EQ(world.snapshot.legie.front().zprava, "zprava 9");
    EXPECT_EQ(world.snapshot.legie.back().zprava, "zprava 0");
}

TEST_F(WorldFixture, SystemNotices)
{
    struct Case {
        const char* what;
        GameMessage message;
        std::string typ;
        std::optional<std::uint32_t> druh;
        std::optional<std::string> nazev;
        std::optional<std::string> frakce;
        std::optional<std::string> hrac;
        std::optional<std::uint16_t> server;
    };
    // The type depends on the template and on the number of parameters: 140 with one is a spawn,
    // 139 with three is a kill, and anything else is "jine". The NPC id is read from the last
    // parameter, may start with a plus sign and has to have seven digits in value, so 999,999 and
    // 10,000,000 are refused. An id without a known boss name is kept, with the name left empty.
    const Case cases[] = {
        {"spawn", test::system_notice(140, {"2000001"}), "objevil", kBoss, "Drak", {}, {}, {}},
        {"spawn, not an NPC id", test::system_notice(140, {"999999"}), "objevil", {}, {}, {}, {}, {}},
        {"140 with two", test::system_notice(140, {"a", "2000001"}), "jine", kBoss, "Drak", {}, {}, {}},
        {"kill", test::system_notice(139, {"Elyos", "Nick:2041", "2000001"}), "zabit", kBoss, "Drak", "Elyos", "Nick",
         2041},
        {"kill, no server", test::system_notice(139, {"Elyos", "Nick", "+2000001"}), "zabit", kBoss, "Drak", "Elyos",
         "Nick", {}},
        {"kill of no boss", test::system_notice(139, {"", "Nick:1", "3000000"}), "zabit", 3'000'000u, {}, "", "Nick", 1},
        {"id too large", test::system_notice(7, {"10000000"}), "jine", {}, {}, {}, {}, {}},
        {"id overflows", test::system_notice(7, {"4294967297"}), "jine", {}, {}, {}, {}, {}},
        {"id with a sign only", test::system_notice(7, {"+"}), "jine", {}, {}, {}, {}, {}},
        {"no parameters", test::system_notice(65535, {}), "jine", {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        MeterState fresh;
        fresh.world.lookups = &lookups;
        dispatch_game_message(fresh, c.message, kT);
        ASSERT_EQ(fresh.world.snapshot.oznameni.size(), 1u) << c.what;
        const Oznameni& o = fresh.world.snapshot.oznameni[0];
        EXPECT_EQ(o.typ, c.typ) << c.what;
        EXPECT_EQ(o.druh, c.druh) << c.what;
        EXPECT_EQ(o.nazev, c.nazev) << c.what;
        EXPECT_EQ(o.frakce, c.frakce) << c.what;
        EXPECT_EQ(o.hrac, c.hrac) << c.what;
        EXPECT_EQ(o.server, c.server) << c.what;
        EXPECT_EQ(o.cas_ms, static_cast<std::uint64_t>(kT));
        // A sighting needs a known boss name as well as the spawn or kill type. "140 with two"
        // names the boss but is neither, so the boss list stays empty.
        const bool sighting = c.nazev && c.typ != "jine";
        EXPECT_EQ(fresh.world.snapshot.bossove.size(), sighting ? 1u : 0u) << c.what;
    }

    // Builds a notice with one parameter from raw bytes, for control characters and broken UTF-8.
    // The length byte is written by hand, so it matches the bytes given.
    auto one_param = [](std::initializer_list<std::uint8_t> bytes) {
        return PayloadBuilder{}.u32le(7).u8(1).u8(static_cast<std::uint8_t>(bytes.size())).bytes(bytes).message(18061);
    };
    // A notice is taken whole or not at all. The payload has to end right after the last counted
    // parameter, which makes five bytes the shortest form: the template and a count of zero.
    const std::pair<const char*, GameMessage> rejected[] = {
        {"line feed", test::system_notice(7, {"a\nb"})},
        {"DEL", one_param({'a', 0x7F})},
        {"U+0085", one_param({0xC2, 0x85})},
        {"invalid UTF-8", one_param({0xC3, 0x28})},
        {"template 0", test::system_notice(0, {"a"})},
        {"template 65536", test::system_notice(65536, {"a"})},
        {"nine parameters", test::system_notice(7, std::vector<std::string>(9, "a"))},
        {"byte after the last", PayloadBuilder{}.u32le(7).u8(1).short_string("a").u8(0).message(18061)},
        {"parameter past the end", PayloadBuilder{}.u32le(7).u8(1).u8(3).text("ab").message(18061)},
        {"missing parameter", PayloadBuilder{}.u32le(7).u8(2).short_string("a").message(18061)},
        {"n = 0 with 6 bytes", PayloadBuilder{}.u32le(7).u8(0).u8(0).message(18061)},
        {"four bytes", PayloadBuilder{}.u32le(7).message(18061)},
    };
    for (const auto& [what, message] : rejected) {
        MeterState fresh;
        fresh.world.lookups = &lookups;
        dispatch_game_message(fresh, message, kT);
        EXPECT_TRUE(fresh.world.snapshot.oznameni.empty()) << what;
        EXPECT_FALSE(fresh.world.save_wanted) << what;
    }

    // Empty parameters are kept; the same notice twice is two entries; the 21st drops the oldest.
    feed(test::system_notice(9, {"", "b"}));
    ASSERT_EQ(world.snapshot.oznameni.size(), 1u);
    EXPECT_EQ(world.snapshot.oznameni[0].parametry, (std::vector<std::string>{"", "b"}));
    // Twenty more make 21, so the first one at kT is dropped and the oldest left is kT + 1.
    for (int i = 1; i <= 20; ++i)
        feed(test::system_notice(9, {"", "b"}), kT + i);
    ASSERT_EQ(world.snapshot.oznameni.size(), 20u);
    EXPECT_EQ(world.snapshot.oznameni.front().cas_ms, static_cast<std::uint64_t>(kT + 20));
    EXPECT_EQ(world.snapshot.oznameni.back().cas_ms, static_cast<std::uint64_t>(kT + 1));
}

TEST_F(WorldFixture, Rewards)
{
    // The same item twice stays two lines and the counts are not added up, which would overflow 32
    // bits here. The second item has no name in the lookups and is kept without one.
    feed(test::rewards(kBoss, {{1'000'000, 2}, {4'000'000, 1}, {1'000'000, 4'294'967'295u}}));
    ASSERT_EQ(world.snapshot.odmeny.size(), 1u);
    const Odmena& r = world.snapshot.odmeny[0];
    EXPECT_EQ(r.druh, kBoss);
    EXPECT_EQ(r.nazev, "Drak");
    ASSERT_EQ(r.predmety.size(), 3u);
    EXPECT_EQ(r.predmety[0], (PolozkaOdmeny{1'000'000, 2, "Kamen"}));
    EXPECT_EQ(r.predmety[1], (PolozkaOdmeny{4'000'000, 1, std::nullopt}));
    EXPECT_EQ(r.predmety[2].pocet, 4'294'967'295u);

    // Three items make 29 bytes. thirty is copied before the byte is removed, so the two messages
    // end up one byte short and one byte long.
    GameMessage twenty_eight = test::rewards(3'000'000, {{1'000'000, 1}, {1'000'000, 1}, {1'000'000, 1}});
    GameMessage thirty = twenty_eight;
    twenty_eight.payload.pop_back();
    thirty.payload.push_back(0);
    clear_marks();
    // One bad item discards the whole message, including the good item before it. Zero items and
    // 17 items are refused, as are NPC ids just outside the seven-digit range.
    const GameMessage rejected[] = {
        twenty_eight,
        thirty, // one byte too many
        test::rewards(3'000'000, {{1'000'000, 1}, {2'000'000, 0}}),
        test::rewards(3'000'000, {{999'999, 1}}),
        test::rewards(999'999, {{1'000'000, 1}}),
        test::rewards(10'000'000, {{1'000'000, 1}}),
        test::rewards(3'000'000, {}),
        test::rewards(3'000'000, std::vector<std::pair<std::uint32_t, std::uint32_t>>(17, {1'000'000, 1})),
    };
    for (const GameMessage& m : rejected)
        feed(m);
    EXPECT_TRUE(untouched());
    EXPECT_EQ(world.snapshot.odmeny.size(), 1u);

    // Sixteen items are the most a message may carry, so this one is the counterpart of the
    // refused 17.
    feed(test::rewards(3'000'000, std::vector<std::pair<std::uint32_t, std::uint32_t>>(16, {1'000'000, 1})));
    EXPECT_EQ(world.snapshot.odmeny.size(), 2u);
    // Thirty more make 32 in total. The list holds thirty, so both earlier rewards are pushed out
    // and the first of this loop, at kT + 1, is last.
    for (int i = 0; i < 30; ++i)
        feed(test::rewards(3'000'000, {{1'000'000, 1}}), kT + 1 + i);
    ASSERT_EQ(world.snapshot.odmeny.size(), 30u);
    EXPECT_EQ(world.snapshot.odmeny.front().cas_ms, static_cast<std::uint64_t>(kT + 30));
    EXPECT_EQ(world.snapshot.odmeny.back().cas_ms, static_cast<std::uint64_t>(kT + 1));
}

TEST_F(WorldFixture, TakingTheFlagsClearsThem)
{
    // A notice sets both marks. Taking one must leave the other alone, so the view mark is still
    // set after the save mark has been taken twice.
    feed(test::system_notice(7, {"a"}));
    EXPECT_TRUE(take_world_save_wanted(world));
    EXPECT_FALSE(take_world_save_wanted(world));
    EXPECT_TRUE(take_world_view_changed(world));
    EXPECT_FALSE(take_world_view_changed(world));
}

} // namespace
} // namespace zv
