/*
 * Checks how raw message bytes become equipment items, and how a tracker turns a run of such
 * messages into worn slots, numbered change entries and a view. The parser tests hand built
 * payloads straight to read_equipment_items, while the tracker tests pass them with a numeric
 * message code to apply_equipment_message. The tracker holds item data by serial and worn pieces
 * as slot to serial, so a slot can be filled before its item is known. Message order matters
 * within a test, because each message is compared with the state the earlier ones left.
 */
#include "boj/vybava/equipment_tracker.hpp"

#include "boj/zpravy/fight_context.hpp"
#include "podpora/equipment_payloads.hpp"
#include "podpora/payload_builder.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::PayloadBuilder;

using Record = test::ItemRecord;

void soulbind_block(PayloadBuilder& b, const std::vector<SoulbindStat>& stats) { b.bytes(test::soulbind_block(stats)); }

void record(PayloadBuilder& b, const Record& r) { b.bytes(test::item_record(r)); }

std::vector<std::uint8_t> inventory(std::initializer_list<Record> records) { return test::inventory_payload(records); }

std::vector<std::uint8_t> level_update(std::uint64_t serial, std::uint8_t level)
{
    return test::item_level(serial, level).payload;
}

// Each pair is serial first and slot second, the reverse of tracker.slots, which maps slot to
// serial.
std::vector<std::uint8_t> slot_list(std::initializer_list<std::pair<std::uint64_t, std::uint8_t>> entries)
{
    return test::slot_assignments(false, entries).payload;
}

TEST(EquipmentItems, RecordFieldsNamesAndLevels)
{
    PayloadBuilder b;
    record(b, {.serial = 0x2222, .item = 1'000'123, .container = 11, .slot = 60, .level = 7});
    record(b, {.serial = 0x3333, .item = 1'000'124, .container = 2, .slot = 8, .level = 0, .name = "Mec"});
    record(b, {.serial = 0x4444, .item = 1'000'125, .level = 31});        // dropped
    record(b, {.serial = 0x5555, .item = 999'999, .level = 1});           // item id too small
    record(b, {.serial = 0x6666, .item = 1'000'126, .level = 1, .amount = 100'000}); // amount too large
    // Level 30 is the highest that passes, one below the dropped 31. It comes last to show that
    // rejected records do not stop the scan.
    record(b, {.serial = 0x7777, .item = 1'000'127, .level = 30, .name = "Stit_z_rohu"});
    b.zeros(3);
    const auto items = read_equipment_items(b.build());
    // Three of the six records survive: 0x2222, 0x3333 and 0x7777.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], (EquipmentItem{0x2222, 1'000'123, 7, 11, 60, std::nullopt}));
    EXPECT_EQ(items[1], (EquipmentItem{0x3333, 1'000'124, 0, 2, 8, std::nullopt}));
    EXPECT_EQ(items[2].serial, 0x7777u);
    EXPECT_EQ(items[2].level, 30);

    // The level is the first non-zero of three bytes.
    PayloadBuilder later;
    // The fields before the level take 1+8+4+8+1+4+1+8 = 35 bytes, so the level bytes are at
    // offsets 35 to 37 and hold 0, 0, 12. The item id 1,000,000 is the smallest accepted, as
    // 999,999 was refused above.
    later.u8(1).u64le(9).u32le(1'000'000).u64le(5).u8(11).u32le(3).u8(0).zeros(8).u8(0).u8(0).u8(12).zeros(2);
    const auto late = read_equipment_items(later.build());
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].level, 12);

    // A leading 1 alone does not make a record: with zeros after it the item id is 0, below the
    // lower limit.
    EXPECT_TRUE(read_equipment_items(PayloadBuilder{}.u8(1).zeros(29).build()).empty());
}

TEST(EquipmentItems, SoulbindBlockIsTheFirstValidOneWithinTheRecordsRange)
{
    // The value 99,999 sits right at the upper limit, since 100,000 is among the refused values
    // below.
    const std::vector<SoulbindStat> good{{28, 1250}, {317, 99'999}};
    struct Case {
        const char* what;
        std::vector<SoulbindStat> bad;
    };
    // Each case breaks one rule of a block: at most eight stats, no id twice, ids from 1 to below
    // 1024, values from 1 to 99,999.
    const Case cases[] = {
        {"nine stats", {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}}},
        {"a repeated stat id", {{5, 1}, {5, 2}}},
        {"stat id 1024", {{1024, 1}}},
        {"stat id 0", {{0, 1}}},
        {"value 100,000", {{5, 100'000}}},
        {"value 0", {{5, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PayloadBuilder b;
        record(b, {.serial = 0x2222, .item = 1'000'123, .level = 3, .soulbind = c.bad});
        // The valid block follows the bad one inside the same record's range, so the reader has to
        // go on searching after a refusal instead of leaving the item without stats.
        soulbind_block(b, good);
        const auto items = read_equipment_items(b.build());
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].soulbind, good);
    }

    // The first record's range ends where a record with a nine-digit item id starts.
    PayloadBuilder b;
    record(b, {.serial = 0x2222, .item = 1'000'123, .level = 3});
    b.zeros(10);
    record(b, {.serial = 0x3333, .item = 100'000'002, .level = 3});
    b.zeros(10);
    // The block lies after both records. If the first range did not stop at the second record,
    // 0x2222 would wrongly claim these stats.
    soulbind_block(b, good);
    const auto items = read_equipment_items(b.build());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FALSE(items[0].soulbind);
    EXPECT_EQ(items[1].soulbind, good);

    // A block that would run past the end of the payload is not taken.
    auto cut = inventory({{.serial = 0x2222, .item = 1'000'123, .level = 3, .soulbind = good}});
    // Losing five bytes cuts into the block at the end, yet the record before it is complete and
    // must still be returned, only without stats.
    cut.resize(cut.size() - 5);
    ASSERT_EQ(read_equipment_items(cut).size(), 1u);
    EXPECT_FALSE(read_equipment_items(cut)[0].soulbind);
}

TEST(EquipmentItems, LargePayloadOfRecordsAndBlocksIsReadWhole)
{
    PayloadBuilder b;
    std::uint64_t serial = 0x10000;
    // Stopping 200 bytes short leaves room for the last record, so the payload comes close to 64
    // KiB. The serial is raised before use, which makes serial - 0x10000 the number of records
    // written.
    while (b.size() < 64 * 1024 - 200)
        record(b, {.serial = ++serial, .item = 1'000'200, .level = 5, .soulbind = {{28, 100}, {129, 7}}});
    const auto items = read_equipment_items(b.build());
    ASSERT_EQ(items.size(), serial - 0x10000);
    for (const auto& item : items)
        EXPECT_EQ(item.soulbind, (std::vector<SoulbindStat>{{28, 100}, {129, 7}}));
}

class EquipmentTrackerTest : public ::testing::Test {
protected:
    void apply(std::uint16_t code, const std::vector<std::uint8_t>& payload)
    {
        apply_equipment_message(tracker, code, payload);
    }

    // Flattens each entry to "number slot kind" in list order, newest first. The kind's numeric
    // value indexes the table, so the table must follow the enum's order and grow with it.
    std::vector<std::string> changes() const
    {
        std::vector<std::string> out;
        for (const auto& c : tracker.changes) {
            static const char* kinds[] = {"vymena", "nasazeno", "sundano", "vylepseno", "snizeno", "nevyslo", "soulbind"};
            out.push_back(std::to_string(c.cislo) + " " + std::to_string(c.slot) + " "
                          + kinds[static_cast<int>(c.druh)]);
        }
        return out;
    }

    EquipmentTracker tracker;
};

TEST_F(EquipmentTrackerTest, ScriptedSequenceWithItsChangeNumbers)
{
    // The first full inventory sets the baseline: it raises the counter to 1 but records no
    // entries. 0xD4 also names slot 5, but in container 2 it is not worn, so 0xB2 holds that slot.
    apply(4438, inventory({{.serial = 0xA1, .item = 1'000'001, .slot = 1, .level = 7},
                           {.serial = 0xB2, .item = 1'000'005, .slot = 5, .level = 3},
                           {.serial = 0xC3, .item = 1'000'045, .slot = 45, .level = 9},
                           {.serial = 0xD4, .item = 1'000'009, .container = 2, .slot = 5, .level = 3}}));
    EXPECT_TRUE(changes().empty());
    EXPECT_EQ(tracker.change_counter, 1u);
    EXPECT_TRUE(tracker.changed);

    apply(6998, inventory({{.serial = 0xD4, .item = 1'000'009, .slot = 5, .level = 3}}));
    ASSERT_EQ(changes(), (std::vector<std::string>{"2 5 vymena"}));
    EXPECT_EQ(tracker.changes[0].z->predmet, 1'000'005u);
    EXPECT_EQ(tracker.changes[0].na->predmet, 1'000'009u);

    // From level 7, the three updates give a rise to 8, a drop back to 7 and a repeat of 7. The
    // repeat is logged as a failed attempt with equal before and after, but it alters no worn
    // piece, so the counter stays at 4.
    apply(9046, level_update(0xA1, 8));
    apply(9046, level_update(0xA1, 7));
    apply(9046, level_update(0xA1, 7));
    EXPECT_EQ(tracker.change_counter, 4u);
    EXPECT_EQ(tracker.changes[0].z, tracker.changes[0].na);
    EXPECT_EQ(tracker.changes[0].na->uroven, 7);

    apply(36322, slot_list({}));
    // The failed attempt took the next number, 5, without raising the counter, so the removals
    // that follow share it. Slot 1 is handled before slot 5 and new entries go to the front, hence
    // slot 5 leads.
    EXPECT_EQ(changes(), (std::vector<std::string>{"5 5 sundano", "5 1 sundano", "5 1 nevyslo", "4 1 snizeno",
                                                   "3 1 vylepseno", "2 5 vymena"}));
    EXPECT_FALSE(tracker.changes[0].na);
    EXPECT_EQ(tracker.changes[0].z->predmet, 1'000'009u);
    // Slot 45 survives because code 36322 replaces only the lower half of the slots.
    EXPECT_EQ(equipped_snapshot(tracker), (EquippedSnapshot{{45, {1'000'045, 9}}}));
    EXPECT_EQ(tracker.change_counter, 5u);
}

TEST_F(EquipmentTrackerTest, FullInventoryNeedsAWornItem)
{
    // Slots 0 and 61 lie just outside the worn range of 1 to 60. With no worn item the whole
    // message is ignored, so not even the item data is stored.
    for (std::uint32_t slot : {0u, 61u}) {
        apply(4438, inventory({{.serial = 0xA1, .item = 1'000'001, .slot = slot, .level = 7}}));
        EXPECT_TRUE(tracker.items.empty());
    }
    apply(4438, inventory({{.serial = 0xA1, .item = 1'000'001, .slot = 60, .level = 7}}));
    EXPECT_EQ(tracker.slots.at(60), 0xA1u);
}

TEST_F(EquipmentTrackerTest, LevelChangesAndSwaps)
{
    apply(4438, inventory({{.serial = 0xA1, .item = 1'000'001, .slot = 1, .level = 7},
                           {.serial = 0xE5, .item = 1'000'001, .container = 2, .slot = 9, .level = 2}}));
    apply(9046, level_update(0xE5, 4)); // not worn: stored, no entry
    EXPECT_EQ(tracker.items.at(0xE5).level, 4);
    EXPECT_TRUE(changes().empty());
    apply(9046, level_update(0x9999, 4)); // unknown serial
    EXPECT_TRUE(changes().empty());

    // The same item id with another level on another serial.
    apply(6998, inventory({{.serial = 0xE5, .item = 1'000'001, .slot = 1, .level = 4}}));
    // Level 7 gives way to 4 on the same item id, yet this is a swap and not a drop, because the
    // serial in the slot differs.
    EXPECT_EQ(changes(), (std::vector<std::string>{"2 1 vymena"}));

    // A slot whose item only becomes known is no new piece.
    apply(36578, slot_list({{0xF6, 50}}));
    apply(6998, inventory({{.serial = 0xF6, .item = 1'000'050, .container = 2, .slot = 0, .level = 1}}));
    EXPECT_EQ(changes(), (std::vector<std::string>{"2 1 vymena"}));
    EXPECT_EQ(equipped_snapshot(tracker).at(50), (EquippedPiece{1'000'050, 1}));
    // Naming the unknown serial and then learning its item moved the counter once in total, from 2
    // to 3, with no entry.
    EXPECT_EQ(tracker.change_counter, 3u);

    // An item put into an empty slot.
    apply(36578, slot_list({{0xF6, 50}, {0xA1, 52}}));
    EXPECT_EQ(changes().front(), "4 52 nasazeno");
}

TEST_F(EquipmentTrackerTest, SoulbindChangeOfAWornPiece)
{
    const std::vector<SoulbindStat> before{{28, 1250}, {317, 40}};
    const std::vector<SoulbindStat> after{{28, 1300}, {317, 40}};
    apply(4438, inventory({{.serial = 0xA1, .item = 1'000'001, .slot = 3, .level = 17, .soulbind = before}}));
    // Sending the same record again must neither add an entry nor raise the counter; the count of
    // 2 at the end depends on that.
    apply(6998, inventory({{.serial = 0xA1, .item = 1'000'001, .slot = 3, .level = 17, .soulbind = before}}));
    EXPECT_TRUE(changes().empty());
    apply(6998, inventory({{.serial = 0xA1, .item = 1'000'001, .slot = 3, .level = 17, .soulbind = after}}));
    ASSERT_EQ(changes(), (std::vector<std::string>{"2 3 soulbind"}));
    const auto& c = tracker.changes[0];
    EXPECT_EQ(c.z, equipment_stat_text(3, 1'000'001, 17, before));
    EXPECT_EQ(c.na, equipment_stat_text(3, 1'000'001, 17, after));
    // The raw value 1300 of stat 28 is in hundredths of a percent: 1300 / 100 = 13.
    EXPECT_EQ(c.na->soulbind[0].hodnota, "13%");
    EXPECT_EQ(tracker.change_counter, 2u);

    const EquipmentView view = build_equipment_view(tracker);
    ASSERT_EQ(view.sloty.size(), 1u);
    EXPECT_EQ(view.sloty[0], equipment_stat_text(3, 1'000'001, 17, after));
    EXPECT_EQ(view.cislo, 2u);
}

TEST_F(EquipmentTrackerTest, ChangeListKeepsTheNewestThirty)
{
    apply(4438, inventory({{.serial = 0xA1, .item = 1'000'001, .slot = 1, .level = 1}}));
    // The 31 updates alternate between levels 2 and 1, so each one is a real change and gets a
    // number from 2 to 32. Keeping thirty drops only number 2.
    for (std::uint8_t level = 2; level <= 32; ++level)
        apply(9046, level_update(0xA1, level % 2 ? 1 : 2));
    ASSERT_EQ(tracker.changes.size(), 30u);
    EXPECT_EQ(tracker.changes.front().cislo, 32u);
    EXPECT_EQ(tracker.changes.back().cislo, 3u);
}

TEST_F(EquipmentTrackerTest, SlotListsReplaceTheirHalfAndRejectBadLists)
{
    // Slots are set directly, without item data. Code 36578 clears those above 40, here 41 and 60,
    // and adds its own entry; code 36322 does the same for slots up to 40.
    tracker.slots = {{1, 1}, {40, 2}, {41, 3}, {60, 4}};
    apply(36578, slot_list({{9, 200}}));
    EXPECT_EQ(tracker.slots, (std::map<std::uint8_t, std::uint64_t>{{1, 1}, {40, 2}, {200, 9}}));
    // In turn: a count of 65 with no entries, one entry that ends after its serial, and no count
    // at all. A bad list must leave the slots alone; read as an empty one, it would clear 1 and 40
    // and leave a single slot.
    const std::vector<std::uint8_t> bad[] = {
        PayloadBuilder{}.zeros(3).varint(65).build(),
        PayloadBuilder{}.zeros(3).varint(1).u64le(1).build(),
        PayloadBuilder{}.zeros(3).build(),
    };
    for (const auto& payload : bad) {
        apply(36322, payload);
        EXPECT_EQ(tracker.slots.size(), 3u);
    }
    apply(36322, slot_list({}));
    EXPECT_EQ(tracker.slots, (std::map<std::uint8_t, std::uint64_t>{{200, 9}}));
}

TEST_F(EquipmentTrackerTest, ViewFollowsTheOwnNameAndServer)
{
    FightContext fight;
    // No view is handed out while the own name is unknown.
    EXPECT_FALSE(take_equipment_view(tracker, fight));
    fight.own_entity = 7;
    fight.entity_names[7] = "Ty";
    auto view = take_equipment_view(tracker, fight);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->postava, "Ty");
    EXPECT_EQ(view->server, std::nullopt);
    // Nothing has changed since the last take, so a second call returns nothing. Learning the
    // server below is enough to make a view due again, even with no equipment message.
    EXPECT_FALSE(take_equipment_view(tracker, fight));
    fight.own_server_known = true;
    fight.own_server_word = 2001;
    view = take_equipment_view(tracker, fight);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->server, 2001);
}

TEST_F(EquipmentTrackerTest, FullItemMapStartsOverButKeepsWornPieces)
{
    apply(4438, inventory({{.serial = 0xA1, .item = 1'000'001, .slot = 1, .level = 7}}));
    // Fills the map to its limit with pieces that are not worn, so the next new serial forces the
    // start over.
    for (std::uint64_t s = 1; tracker.items.size() < max_equipment_items; ++s)
        tracker.items[0x100000 + s] = {1'000'002, 1};
    apply(6998, inventory({{.serial = 0xB2, .item = 1'000'003, .container = 2, .slot = 0, .level = 1}}));
    EXPECT_EQ(tracker.items.size(), 2u);
    EXPECT_TRUE(tracker.items.contains(0xA1));
    EXPECT_TRUE(tracker.items.contains(0xB2));
    // 0xA1 must outlive the reset because slot 1 still refers to it, and the clearing must not
    // show up as a change.
    EXPECT_TRUE(changes().empty());
}

} // namespace
} // namespace zv
