/*
 * Drives the buff tracker with built payloads and checks the state it keeps. Messages enter
 * through apply_buff_message, where the code picks the handling: 11064 and 10808 apply a buff,
 * 11320 removes one, 4950 is an item use, 13110 the character record and 54 the server time. State
 * carries over between messages: an item use decides what a following buff teaches, and the server
 * offset must be known before a character record counts. Expiry and the view rows then work on the
 * same live and remembered maps, with flags telling what changed.
 */
#include "boj/buffy/buff_tracker.hpp"

#include "boj/zpravy/fight_context.hpp"
#include "boj/zpravy/normalizace.hpp"
#include "podpora/buff_payloads.hpp"
#include "podpora/combat_payloads.hpp"
#include "podpora/payload_builder.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::PayloadBuilder;

// Small ids, usable unchanged both in messages and in the fight context; ids above one million
// have their own test.
constexpr std::uint64_t own = 100;
constexpr std::uint64_t other = 200;
constexpr std::uint32_t catalog_buff = 500;
constexpr std::uint32_t potion_item = 9001;
constexpr std::uint32_t scroll_item = 9002;

// Knows a single skill key, so that a skill buff without a name can be tested as well.
SkillNameAndIcon fake_skill(std::uint32_t key)
{
    if (key == 11'010'000)
        return {"Bleskovy utok", "/ikony-skillu/blesk.webp"};
    return {};
}

const Catalog<BuffKatalog> buff_table{{catalog_buff, {"Stit", "stit.webp", "ochrana"}}};
// The scroll has no icon, which gives the row tests a buff with a name and no picture.
const Catalog<Predmet> item_table{{potion_item, {"Lektvar sily", "lektvar.webp", "Lektvary"}},
                                  {scroll_item, {"Svitek rychlosti", std::nullopt, "Svitky"}}};
const BuffCatalogs fake_catalogs{buff_table, item_table, &fake_skill};

// marker adds what the 10808 form needs and read_buff_header demands when its second argument is
// true. A kind of 17 reads back as a passive buff.
std::vector<std::uint8_t> applied(std::uint64_t target, std::uint64_t instance, std::uint32_t buff, std::int64_t duration,
                                  std::uint64_t caster, bool marker = false, std::uint8_t kind = 0)
{
    return test::buff_applied(target, instance, buff, duration, caster, marker, kind).payload;
}

std::vector<std::uint8_t> removed(std::uint64_t target, std::uint64_t instance)
{
    return test::buff_removed(target, instance).payload;
}

// size is the length of the whole payload and must be at least 14, because the unsigned
// subtraction would wrap below that.
std::vector<std::uint8_t> item_use(std::uint32_t item, std::size_t size = 14)
{
    return test::item_use(item, size - 14).payload;
}

class BuffTrackerTest : public ::testing::Test {
protected:
    BuffTrackerTest()
    {
        // The tracker holds a plain pointer to the catalogs. A test that assigns a fresh
        // BuffTracker loses it and has to set it again.
        tracker.catalogs = &fake_catalogs;
        // Buffs on any other target are dropped, so without this id the messages below would leave
        // no live buffs.
        fight.own_entity = own;
    }

    void apply(std::uint16_t code, const std::vector<std::uint8_t>& payload, std::int64_t time)
    {
        apply_buff_message(tracker, fight, code, payload, time);
    }

    // Null when the key is not live. The pointer leads into the map, so it must be looked up again
    // after a message that may erase the entry.
    const LiveBuff* live(std::uint32_t key) const
    {
        auto it = tracker.live.find(key);
        return it == tracker.live.end() ? nullptr : &it->second;
    }

    BuffTracker tracker;
    FightContext fight;
};

TEST_F(BuffTrackerTest, DurationOutsideTheLimitRemovesTheInstanceInsteadOfStoringIt)
{
    struct Case {
        std::uint32_t buff;
        std::int64_t duration;
        bool stored;
    };
    // Both limits are inclusive. The shortest duration is 1000 ms; the longest is 600'000 ms for
    // the plain buff 987, but 14'400'000 ms, four hours, for the item buff 21'000'000 and for a
    // buff in the catalog.
    const Case cases[] = {
        {987, 999, false},          {987, 1000, true},          {987, 600'000, true},
        {987, 600'001, false},      {21'000'000, 14'400'000, true}, {21'000'000, 14'400'001, false},
        {catalog_buff, 14'400'000, true}, {987, -5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buff << " for " << c.duration << " ms");
        tracker = BuffTracker{};
        tracker.catalogs = &fake_catalogs;
        // Instance 7 first holds buff 42, so a rejected duration has something to remove. An
        // accepted one overwrites it: 987 for 1000 ms applied at 2000 ends at 3000.
        apply(11064, applied(own, 7, 42, 5000, own), 1000);
        tracker.view_changed = false;
        apply(11064, applied(own, 7, c.buff, c.duration, own), 2000);
        EXPECT_TRUE(tracker.view_changed);
        if (c.stored) {
            ASSERT_NE(live(7), nullptr);
            EXPECT_EQ(live(7)->buff_id, c.buff);
            EXPECT_EQ(live(7)->end_ms, 2000 + static_cast<std::uint64_t>(c.duration));
        } else {
            EXPECT_EQ(live(7), nullptr);
        }
    }
    // Nothing to remove: the view is not marked.
    tracker.view_changed = false;
    apply(11064, applied(own, 8, 987, 999, own), 3000);
    EXPECT_FALSE(tracker.view_changed);
}

TEST_F(BuffTrackerTest, SixtyFourKeysAdmitUpdatesButNoNewInstance)
{
    // Instances 0 to 63 fill every place. Instance 64 is then refused, while instance 3 is already
    // present and may be overwritten, ending at 1500 + 9000 = 10'500.
    for (std::uint32_t i = 0; i < 64; ++i)
        apply(11064, applied(own, i, 1000 + i, 5000, own), 1000);
    ASSERT_EQ(tracker.live.size(), 64u);
    apply(11064, applied(own, 64, 2000, 5000, own), 1000);
    EXPECT_EQ(live(64), nullptr);
    apply(11064, applied(own, 3, 2000, 9000, own), 1500);
    ASSERT_NE(live(3), nullptr);
    EXPECT_EQ(live(3)->buff_id, 2000u);
    EXPECT_EQ(live(3)->end_ms, 10'500u);
    EXPECT_EQ(tracker.live.size(), 64u);
}

TEST_F(BuffTrackerTest, OnlyLongSelfCastNonSkillBuffsAreRemembered)
{
    struct Case {
        std::uint32_t buff;
        std::int64_t duration;
        std::uint64_t caster;
        bool remembered;
    };
    // The first case meets every condition and the others break one each: a millisecond too short,
    // cast by another, and an id in the range of skill buffs.
    const Case cases[] = {
        {987, 60'000, own, true},
        {987, 59'999, own, false},
        {987, 60'000, other, false},
        {150'000'000, 60'000, own, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buff << " " << c.duration << " from " << c.caster);
        tracker.remembered.clear();
        tracker.remembered_changed = false;
        apply(11064, applied(own, 1, c.buff, c.duration, c.caster), 10'000);
        EXPECT_EQ(tracker.remembered.contains(c.buff), c.remembered);
        EXPECT_EQ(tracker.remembered_changed, c.remembered);
        if (c.remembered) {
            // The end is kept as a point in local time: applied at 10'000 for 60'000 ms gives
            // 70'000.
            EXPECT_EQ(tracker.remembered.at(c.buff), (ZapamatovanyBuff{60'000, 70'000}));
        }
    }
    // The same memory again changes nothing.
    apply(11064, applied(own, 1, 987, 60'000, own), 10'000);
    // The loop's last case left the memory empty, so the call above stores it once and only the
    // repeat below is under test.
    tracker.remembered_changed = false;
    apply(11064, applied(own, 1, 987, 60'000, own), 10'000);
    EXPECT_FALSE(tracker.remembered_changed);
}

TEST_F(BuffTrackerTest, ConsumableIsLearnedWithinOneSecondOfItsUse)
{
    struct Case {
        std::int64_t after_use;
        std::uint32_t buff;
        std::uint64_t caster;
        bool learned;
    };
    // A buff exactly 1000 ms after the use still counts, and so does one stamped 50 ms before it.
    // A buff with its own catalog entry, a skill buff and a buff cast by another teach nothing.
    const Case cases[] = {
        {1000, 987, own, true},           {1001, 987, own, false},  {-50, 987, own, true},
        {0, catalog_buff, own, false},    {0, 150'000'000, own, false}, {0, 987, other, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buff << " " << c.after_use << " ms after the use");
        tracker = BuffTracker{};
        tracker.catalogs = &fake_catalogs;
        // This use is 20 bytes long: learning a consumable does not need the exact 14 bytes that
        // the fallback own id does.
        apply(4950, item_use(potion_item, 20), 50'000);
        apply(11064, applied(own, 1, c.buff, 5000, c.caster), 50'000 + c.after_use);
        EXPECT_EQ(tracker.learned.contains(c.buff), c.learned);
        EXPECT_EQ(tracker.learned_changed, c.learned);
        if (c.learned) {
            EXPECT_EQ(tracker.learned.at(c.buff), potion_item);
        }
    }
    // An item the catalog does not know is no consumable use.
    tracker = BuffTracker{};
    tracker.catalogs = &fake_catalogs;
    apply(4950, item_use(4444), 50'000);
    apply(11064, applied(own, 1, 987, 5000, own), 50'000);
    EXPECT_TRUE(tracker.learned.empty());
}

TEST_F(BuffTrackerTest, RemovalOfAnInstance)
{
    // 90'000 ms is long enough to be remembered, so the removal has both a live entry and a memory
    // to clear.
    apply(11064, applied(own, 4, 987, 90'000, own), 1000);
    ASSERT_TRUE(tracker.remembered.contains(987));
    tracker.view_changed = tracker.remembered_changed = false;

    apply(11320, removed(own, 5), 2000);
    EXPECT_FALSE(tracker.view_changed);
    // The instance number matches but the target is another entity, so the user's buff must stay.
    apply(11320, removed(other, 4), 2000);
    EXPECT_NE(live(4), nullptr);

    // The memory has to go together with the live entry; otherwise the next character record would
    // bring the removed buff back as an estimate.
    apply(11320, removed(own, 4), 2000);
    EXPECT_EQ(live(4), nullptr);
    EXPECT_TRUE(tracker.view_changed);
    EXPECT_FALSE(tracker.remembered.contains(987));
    EXPECT_TRUE(tracker.remembered_changed);
}

TEST_F(BuffTrackerTest, RemovalWithAnInstanceFromTwoToTheThirtyFirstIsIgnored)
{
    // Keys from two to the thirty-first up belong to buffs known without an instance, so a message
    // must not reach them by naming such a number. The fields of LiveBuff are, in order, duration,
    // end, buff id, cast by the user, estimate and passive.
    tracker.live[no_instance_key(5)] = LiveBuff{5000, 9000, 5, true, false, false};
    apply(11320, removed(own, no_instance_key(5)), 1000);
    EXPECT_NE(live(no_instance_key(5)), nullptr);
    EXPECT_FALSE(tracker.view_changed);
}

TEST_F(BuffTrackerTest, IdsAboveOneMillionAreComparedNormalised)
{
    const std::uint64_t wire_id = 5'000'123;
    // The context holds the normalised id while the messages carry the raw one. The target must be
    // normalised for the buff to be stored, and the caster for vlastni to be true.
    fight.own_entity = normalize_entity_id(wire_id);
    apply(11064, applied(wire_id, 1, 987, 60'000, wire_id), 1000);
    ASSERT_NE(live(1), nullptr);
    EXPECT_TRUE(live(1)->vlastni);
    apply(11320, removed(wire_id, 1), 2000);
    EXPECT_EQ(live(1), nullptr);
}

TEST_F(BuffTrackerTest, FallbackOwnIdFromAnItemBuffRightAfterAnItemUse)
{
    // With no own entity in the fight, the tracker has to work out the user's id from the messages
    // themselves.
    fight.own_entity.reset();
    const std::uint64_t wire_id = 7'000'456;
    apply(11064, applied(wire_id, 1, 987, 5000, wire_id), 1000);
    EXPECT_TRUE(tracker.live.empty()); // no own id known yet

    apply(4950, item_use(4444), 10'000); // any item, exactly 14 bytes
    apply(10808, applied(wire_id, 2, 21'000'000, 5000, other, true), 10'500);
    EXPECT_FALSE(tracker.fallback_own_id); // cast by another
    apply(10808, applied(wire_id, 2, 987, 5000, wire_id, true), 10'500);
    EXPECT_FALSE(tracker.fallback_own_id); // neither an item nor a catalog buff
    apply(10808, applied(wire_id, 2, 21'000'000, 5000, wire_id, true), 11'001);
    EXPECT_FALSE(tracker.fallback_own_id); // too late
    // 11'000 is exactly 1000 ms after the use, the last moment that counts. The rejected attempts
    // before it have not used up the item use.
    apply(10808, applied(wire_id, 2, 21'000'000, 5000, wire_id, true), 11'000);
    EXPECT_EQ(tracker.fallback_own_id, normalize_entity_id(wire_id));
    EXPECT_NE(live(2), nullptr); // the same message is then taken as the user's

    // The own entity is still unset, so it is the fallback id that lets this plain buff in, unlike
    // the same kind of message at the start.
    apply(11064, applied(wire_id, 3, 987, 5000, wire_id), 12'000);
    EXPECT_NE(live(3), nullptr);
}

TEST_F(BuffTrackerTest, ServerTimeWithinOneDaySetsTheOffset)
{
    // The offset is server time minus arrival time. A difference of exactly one day is accepted;
    // one millisecond more leaves the old offset in place.
    apply(54, PayloadBuilder{}.i64le(1'000'000 + 86'400'000).build(), 1'000'000);
    EXPECT_EQ(tracker.server_offset_ms, 86'400'000);
    apply(54, PayloadBuilder{}.i64le(1'000'000 + 86'400'001).build(), 1'000'000);
    EXPECT_EQ(tracker.server_offset_ms, 86'400'000);
    // Nine bytes instead of eight. The value 500 would give an offset of -999'500, well within a
    // day, so the length alone must reject it.
    apply(54, PayloadBuilder{}.i64le(500).u8(0).build(), 1'000'000);
    EXPECT_EQ(tracker.server_offset_ms, 86'400'000);
    // The difference of these two does not fit in a signed 64-bit number, so the range test must
    // not overflow on its way to refusing it.
    apply(54, PayloadBuilder{}.i64le(INT64_MIN).build(), INT64_MAX);
    EXPECT_EQ(tracker.server_offset_ms, 86'400'000);
    // A server clock behind the local one gives a negative offset: 999'000 - 1'000'000 = -1000.
    apply(54, PayloadBuilder{}.i64le(999'000).build(), 1'000'000);
    EXPECT_EQ(tracker.server_offset_ms, -1000);
}

// The user's character record with its buff list.
class CharacterRecordTest : public BuffTrackerTest {
protected:
    static constexpr std::int64_t record_time = 2'000'000;
    // The moment of the record on the server's clock, which runs 500 ms ahead in these tests.
    static constexpr std::uint64_t server_now = record_time + 500;

    // Sets the offset of 500 that a record needs to be read at all. An end listed as server_now +
    // n is therefore stored as record_time + n.
    CharacterRecordTest() { apply(54, PayloadBuilder{}.i64le(1'000'500).build(), 1'000'000); }

    // This form carries neither an instance nor a caster, so its buff is stored under
    // no_instance_key and counts as the user's own.
    static void kind16(PayloadBuilder& b, std::uint32_t buff, std::int64_t duration, std::uint64_t end)
    {
        b.bytes(test::buff_list_entry({.kind = 16, .buff_id = buff, .duration_ms = duration, .end_server_ms = end}));
    }
    // Despite the name it also builds kind 18: both forms carry an instance and may leave the
    // caster out.
    static void kind17(PayloadBuilder& b, std::uint8_t kind, std::uint64_t instance, std::uint32_t buff,
                       std::int64_t duration, std::uint64_t end, std::optional<std::uint64_t> caster)
    {
        b.bytes(test::buff_list_entry(
            {.kind = kind, .instance = instance, .buff_id = buff, .duration_ms = duration, .end_server_ms = end, .caster = caster}));
    }
};

TEST_F(CharacterRecordTest, ListedEntriesOfBothFormsAndOneRejected)
{
    // An estimate for buff 702 without an instance. The list below names 702 under instance 9,
    // which must replace the estimate, or four entries would remain instead of three.
    tracker.live[no_instance_key(702)] = LiveBuff{1, 1, 702, true, true, false};
    PayloadBuilder b;
    // The zeros put a gap between the id and the first entry, so the reader has to find where the
    // entries begin.
    b.varint(own).zeros(3);
    kind16(b, 701, 60'000, server_now + 30'000);
    kind17(b, 17, 9, 702, 20'000, server_now + 10'000, other);
    kind16(b, 703, 20'000, server_now + 25'001); // more than 5000 ms past its duration
    kind17(b, 18, 11, 704, 8000, server_now + 8000, std::nullopt);
    apply(13110, b.build(), record_time);

    ASSERT_EQ(tracker.live.size(), 3u);
    // The listed end is 2'030'500 on the server's clock; less the offset of 500 it becomes
    // 2'030'000 locally.
    EXPECT_EQ(*live(no_instance_key(701)), (LiveBuff{60'000, record_time + 30'000, 701, true, false, false}));
    // Cast by another, so not the user's own, and kind 17 marks it passive. Kind 18 without a
    // caster, checked next, is the opposite in both.
    EXPECT_EQ(*live(9), (LiveBuff{20'000, record_time + 10'000, 702, false, false, true}));
    EXPECT_EQ(*live(11), (LiveBuff{8000, record_time + 8000, 704, true, false, false}));
    // Buffs from the list are remembered by the same rule as applied ones; 60'000 ms is just long
    // enough.
    EXPECT_EQ(tracker.remembered.at(701), (ZapamatovanyBuff{60'000, record_time + 30'000}));
    EXPECT_TRUE(tracker.view_changed);
}

TEST_F(CharacterRecordTest, EntriesThatFailAValueTestAreSkipped)
{
    struct Case {
        const char* what;
        std::uint32_t buff;
        std::int64_t duration;
        std::uint64_t end;
    };
    // Each case breaks one rule and keeps the others. An end equal to server_now has no time left
    // and already counts as ended.
    const Case cases[] = {
        {"ended", 701, 20'000, server_now},
        {"buff id 0", 0, 20'000, server_now + 1000},
        {"too short", 701, 999, server_now + 500},
        {"too long", 701, 600'001, server_now + 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tracker.live.clear();
        PayloadBuilder b;
        b.varint(own);
        kind16(b, c.buff, c.duration, c.end);
        apply(13110, b.build(), record_time);
        EXPECT_TRUE(tracker.live.empty());
    }
}

TEST_F(CharacterRecordTest, OnlyTheFightsOwnEntityAndAKnownOffsetCount)
{
    PayloadBuilder b;
    b.varint(own);
    kind16(b, 701, 20'000, server_now + 1000);
    // The fallback id is enough for applied buffs but not for a character record, which needs the
    // fight's own entity.
    tracker.fallback_own_id = own;
    fight.own_entity.reset();
    apply(13110, b.build(), record_time);
    EXPECT_TRUE(tracker.live.empty());

    fight.own_entity = own;
    // Without the offset the listed ends cannot be turned into local time, so the record is left
    // alone.
    tracker.server_offset_ms.reset();
    apply(13110, b.build(), record_time);
    EXPECT_TRUE(tracker.live.empty());
}

TEST_F(CharacterRecordTest, NoInstanceEntryRefreshesAnInstanceOfTheSameBuff)
{
    // The instance starts with an old end and with the estimate and passive marks set, so that the
    // refresh can be seen in each.
    tracker.live[6] = LiveBuff{1000, 5, 701, false, true, true};
    PayloadBuilder b;
    b.varint(own);
    kind16(b, 701, 20'000, server_now + 15'000);
    apply(13110, b.build(), record_time);
    ASSERT_EQ(tracker.live.size(), 1u);
    // The entry updates instance 6 instead of adding a second one for buff 701. Duration and end
    // are replaced and both marks cleared, while vlastni keeps its old value.
    EXPECT_EQ(*live(6), (LiveBuff{20'000, record_time + 15'000, 701, false, false, false}));
}

TEST_F(CharacterRecordTest, RememberedBuffsTheListLeavesOutAreRestoredAsEstimates)
{
    tracker.remembered[20'000'801] = {3'600'000, record_time + 100'000}; // running, not listed, not live
    tracker.remembered[20'000'802] = {3'600'000, record_time};           // ended
    tracker.remembered[20'000'803] = {3'600'000, record_time + 100'000}; // listed
    tracker.remembered[20'000'804] = {3'600'000, record_time + 100'000}; // live under an instance
    tracker.live[3] = LiveBuff{3'600'000, record_time + 100'000, 20'000'804, true, false, false};
    PayloadBuilder b;
    b.varint(own);
    kind16(b, 20'000'803, 3'600'000, server_now + 100'000);
    apply(13110, b.build(), record_time);

    // Restored with its remembered duration and end, under the key for buffs without an instance
    // and marked as an estimate.
    EXPECT_EQ(*live(no_instance_key(20'000'801)), (LiveBuff{3'600'000, record_time + 100'000, 20'000'801, true, true, false}));
    EXPECT_EQ(live(no_instance_key(20'000'802)), nullptr);
    EXPECT_FALSE(live(no_instance_key(20'000'803))->odhad);
    // A live buff that the list does not name is not dropped; it stays under its instance and
    // becomes an estimate.
    EXPECT_TRUE(live(3)->odhad);

    // A record too short for any entry still restores; a buff applied later confirms it.
    tracker.live.clear();
    apply(13110, PayloadBuilder{}.varint(own).zeros(4).build(), record_time);
    EXPECT_TRUE(live(no_instance_key(20'000'801))->odhad);
    EXPECT_TRUE(live(no_instance_key(20'000'803))->odhad);
    // The real instance takes over from the estimate, whose key must disappear so that the buff is
    // not live twice.
    apply(11064, applied(own, 12, 20'000'801, 3'600'000, own), record_time + 1000);
    EXPECT_EQ(live(no_instance_key(20'000'801)), nullptr);
    EXPECT_FALSE(live(12)->odhad);
}

TEST_F(BuffTrackerTest, ExpiryTwoSecondsAfterTheEnd)
{
    apply(11064, applied(own, 1, 987, 60'000, own), 10'000);
    tracker.view_changed = false;
    EXPECT_FALSE(expire_live_buffs(tracker, 70'000 + 1999));
    EXPECT_FALSE(tracker.view_changed);
    // The buff ended 1999 ms ago but its row is kept, and the remaining time stops at 0 instead of
    // wrapping below it.
    EXPECT_EQ(build_buff_view(tracker, 70'000 + 1999).at(0).zbyva_ms, 0u);
    EXPECT_TRUE(expire_live_buffs(tracker, 70'000 + 2000));
    EXPECT_TRUE(tracker.live.empty());
    EXPECT_TRUE(tracker.view_changed);

    // Memories get the same two seconds: the first ends at 10'000 and goes at 12'000, while the
    // second runs until 50'000 and stays.
    tracker.remembered = {{1, {60'000, 10'000}}, {2, {60'000, 50'000}}};
    tracker.remembered_changed = false;
    EXPECT_FALSE(expire_remembered_buffs(tracker, 11'999));
    EXPECT_FALSE(tracker.remembered_changed);
    EXPECT_TRUE(expire_remembered_buffs(tracker, 12'000));
    EXPECT_EQ(tracker.remembered.size(), 1u);
    EXPECT_TRUE(tracker.remembered_changed);
}

TEST_F(BuffTrackerTest, RowKeysNamesIconsAndGroups)
{
    // Neither buff is in the buff catalog, so their names can only come from the learned items.
    tracker.learned = {{987, scroll_item}, {21'650'001, potion_item}};
    struct Case {
        std::uint32_t buff;
        std::string klic;
        std::optional<std::string> nazev, ikona, druh, skupina;
    };
    // A key is p: with the name for catalog and learned buffs, s: with the skill key for skill
    // buffs, and b: with the buff id for the rest. 110'123'456 without its last digit is
    // 11'012'345, and rounded down to ten thousands it gives the skill key 11'010'000. A learned
    // item also sets the group: 21'650'001 is lektvar through its potion, though its neighbour
    // 21'650'000 is jidlo by id.
    const Case cases[] = {
        {catalog_buff, "p:Stit", "Stit", "/ikony-buffu/stit.webp", "ochrana", std::nullopt},
        {987, "p:Svitek rychlosti", "Svitek rychlosti", std::nullopt, std::nullopt, "svitek"},
        {21'650'001, "p:Lektvar sily", "Lektvar sily", "/ikony-buffu/lektvar.webp", std::nullopt, "lektvar"},
        {110'123'456, "s:11010000", "Bleskovy utok", "/ikony-skillu/blesk.webp", std::nullopt, std::nullopt},
        {120'000'000, "s:12000000", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {988, "b:988", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {21'650'000, "b:21650000", std::nullopt, std::nullopt, std::nullopt, "jidlo"},
        {20'115'000, "b:20115000", std::nullopt, std::nullopt, std::nullopt, "lektvar"},
        {22'150'000, "b:22150000", std::nullopt, std::nullopt, std::nullopt, "svitek"},
        {22'500'000, "b:22500000", std::nullopt, std::nullopt, std::nullopt, "predmet"},
        {30'000'000, "b:30000000", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buff);
        // The end of 9000 seen at 4000 leaves the 5000 ms expected below; the last flag is the
        // passive mark.
        tracker.live = {{1, LiveBuff{5000, 9000, c.buff, true, false, true}}};
        BuffRowIterator it(tracker, 4000);
        auto row = next_buff_view_row(it);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->klic, c.klic);
        EXPECT_EQ(row->nazev, c.nazev);
        EXPECT_EQ(row->ikona, c.ikona);
        EXPECT_EQ(row->druh, c.druh);
        EXPECT_EQ(row->skupina, c.skupina);
        EXPECT_EQ(row->zbyva_ms, 5000u);
        EXPECT_TRUE(row->pasivni);
        // One live buff gives one row, after which the iterator yields nothing.
        EXPECT_FALSE(next_buff_view_row(it));
    }
}

TEST_F(BuffTrackerTest, ViewKeepsTheLatestEndPerBuffAndSortsByRemainingTime)
{
    // Buff 30 has two instances and keeps the one ending at 20'000, so five entries make four
    // rows. Buffs 20 and 10 end together and are ordered by id. Buff 40 ended before the time of
    // the view, so it comes first with 0 left.
    tracker.live = {
        {1, LiveBuff{9000, 9000, 30, true, false, false}},
        {2, LiveBuff{9000, 20'000, 30, true, false, false}},
        {3, LiveBuff{9000, 8000, 20, true, false, false}},
        {4, LiveBuff{9000, 8000, 10, true, false, false}},
        {no_instance_key(40), LiveBuff{9000, 1000, 40, true, true, false}},
    };
    const BuffView view = build_buff_view(tracker, 2000);
    ASSERT_EQ(view.size(), 4u);
    EXPECT_EQ(view[0].id, 40u);
    EXPECT_EQ(view[0].zbyva_ms, 0u);
    EXPECT_EQ(view[1].id, 10u);
    EXPECT_EQ(view[2].id, 20u);
    EXPECT_EQ(view[3].id, 30u);
    EXPECT_EQ(view[3].konec_ms, 20'000u);

    tracker.view_changed = true;
    // Taking the view clears the flag, so a second call yields nothing until something changes
    // again.
    EXPECT_EQ(take_buff_view(tracker, 2000), view);
    EXPECT_FALSE(tracker.view_changed);
    EXPECT_FALSE(take_buff_view(tracker, 2000));
}

TEST_F(BuffTrackerTest, SwitchingOffForgetsLiveBuffsAndItemUsesOnly)
{
    // The item use and the buff share one time, so buff 987 is both learned and remembered before
    // the switch-off.
    apply(4950, item_use(potion_item), 1000);
    apply(11064, applied(own, 1, 987, 60'000, own), 1000);
    tracker.server_offset_ms = 5;
    forget_live_buffs(tracker);
    EXPECT_TRUE(tracker.live.empty());
    EXPECT_FALSE(tracker.last_item_use_ms);
    EXPECT_FALSE(tracker.last_consumable_use);
    EXPECT_TRUE(tracker.view_changed);
    EXPECT_TRUE(tracker.remembered.contains(987));
    EXPECT_TRUE(tracker.learned.contains(987));
    // The offset relates the two clocks and does not depend on any live buff, so it stays valid.
    EXPECT_EQ(tracker.server_offset_ms, 5);
}

TEST(BuffHeader, ReadsBothFormsAndRejectsBrokenOnes)
{
    const auto marked = read_buff_header(applied(own, 3, 987, 5000, other, true, 17), true);
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->target, own);
    EXPECT_EQ(marked->instance, 3u);
    EXPECT_EQ(marked->buff_id, 987u);
    EXPECT_EQ(marked->duration_ms, 5000);
    EXPECT_EQ(marked->caster, other);
    EXPECT_TRUE(marked->passive);

    EXPECT_FALSE(read_buff_header(applied(own, 3, 987, 5000, other, false), true)); // marker missing
    // 0x80000000 is the first instance number refused, as keys from there up stand for buffs
    // without an instance.
    EXPECT_FALSE(read_buff_header(applied(own, 0x8000'0000u, 987, 5000, other), false));
    auto cut = applied(own, 3, 987, 5000, other);
    cut.pop_back(); // caster gone
    EXPECT_FALSE(read_buff_header(cut, false));
    // The payload stops one byte after the target, before the remaining fields.
    EXPECT_FALSE(read_buff_header(PayloadBuilder{}.varint(own).u8(0).build(), false));
    // Both bytes have the continuation bit set, so the varint runs past the end of the payload.
    EXPECT_FALSE(read_buff_header(PayloadBuilder{}.bytes({0x80, 0x80}).build(), false));
}

} // namespace
} // namespace zv
