/*
 * Drives PetTracker with message payloads and checks both its raw state and the view built from
 * it. Code 144 delivers the whole collection, 3472 gained souls, 37206 a shop list; others report
 * entities and zones. Souls that arrive before a collection is known wait in pending_souls. They
 * join a collection loaded from a file, but are discarded when the game sends its own. Handlers
 * set view_changed and, where the collection must be stored, collection_to_save, so tests reset
 * those flags before checking a later step.
 */
#include "boj/pety/pet_tracker.hpp"

#include "podpora/combat_payloads.hpp"
#include "podpora/payload_builder.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::PayloadBuilder;

// Pet 2 has neither icon nor family, to cover the optional fields.
const Catalog<PetKatalog> pet_table{
    {1, {"Liska", "liska.webp", "selmy"}},
    {2, {"Sova", std::nullopt, std::nullopt}},
    {3, {"Krtek", "krtek.webp", "hlodavci"}},
};
// One summon can stand for several pets, as 2'000'500 does. Codes absent from this table may still
// match through a fallback to a related code.
const Catalog<std::vector<std::uint32_t>> summon_table{
    {2'000'500, {1, 2}},
    {2'310'123, {3}},
    {1'040'000, {2}},
};
const Catalog<std::uint32_t> pet_item_table{{7'000'001, 1}, {7'000'002, 3}};
const PetCatalogs fake_catalogs{pet_table, summon_table, pet_item_table};

// Builds the payload of code 3472: a one-byte count, then pet and amount as 32-bit little-endian
// values.
std::vector<std::uint8_t> souls(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> gained)
{
    PayloadBuilder b;
    b.u8(static_cast<std::uint8_t>(gained.size()));
    for (auto [pet, amount] : gained)
        b.u32le(pet).u32le(amount);
    return b.build();
}

// The message carries the id twice, and the two must agree; keeping both here lets a test make
// them differ.
struct Listed {
    std::uint32_t id, again, level;
};

// Builds the payload of code 144: four leading bytes, then two lists with varint counts. Levels
// and souls travel separately and are joined by pet id when read.
std::vector<std::uint8_t> collection(std::initializer_list<Listed> pets,
                                     std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> souls_list)
{
    PayloadBuilder b;
    b.zeros(4).varint(pets.size());
    for (const Listed& p : pets)
        b.u32le(p.id).u32le(p.again).u32le(p.level);
    b.varint(souls_list.size());
    for (auto [pet, amount] : souls_list)
        b.u32le(pet).u32le(amount);
    return b.build();
}

class PetTrackerTest : public ::testing::Test {
protected:
    // Names, summons and shop items are looked up through this pointer, so a test that replaces
    // the tracker has to set it again.
    PetTrackerTest() { tracker.catalogs = &fake_catalogs; }

    void apply(std::uint16_t code, const std::vector<std::uint8_t>& payload) { apply_pet_message(tracker, code, payload); }
    void apply(const GameMessage& m) { apply_pet_message(tracker, m.code, m.payload); }

    PetTracker tracker;
};

TEST_F(PetTrackerTest, SoulsClimbLevelsUpToTheTopLevelOfTheRegion)
{
    struct Case {
        bool region;
        std::uint32_t gained;
        std::uint8_t level;
        std::uint32_t left;
        std::optional<std::uint32_t> prah;
    };
    // Levels cost 5, 25 and 75 souls, then 100 and 180 with the region flag. From level 0, 104
    // souls pay 5 + 25 and leave 74 at level 2; one more reaches level 3. Without the flag that is
    // the top, so 4000 souls leave 0 over. With it, 205 reaches level 4 and 385 level 5.
    const Case cases[] = {
        {false, 104, 2, 74, 75},
        {false, 105, 3, 0, std::nullopt},
        {false, 4000, 3, 0, std::nullopt},
        {true, 105, 3, 0, 100},
        {true, 204, 3, 99, 100},
        {true, 205, 4, 0, 180},
        {true, 385, 5, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gained << (c.region ? " with" : " without") << " the region flag");
        tracker = PetTracker{};
        tracker.catalogs = &fake_catalogs;
        tracker.region_flag = c.region;
        apply(144, collection({{1, 1, 0}}, {{1, 0}}));
        // The collection message set this flag too; clearing it proves that the souls message sets
        // it again.
        tracker.collection_to_save = false;
        apply(3472, souls({{1, c.gained}}));
        EXPECT_EQ(tracker.collection.at(1), (PetProgress{c.level, c.left}));
        EXPECT_TRUE(tracker.collection_to_save);
        EXPECT_EQ(build_pet_entry(tracker, 1).prah, c.prah);
    }
    // At the top level later souls are dropped.
    tracker = PetTracker{};
    tracker.catalogs = &fake_catalogs;
    apply(144, collection({{1, 1, 3}}, {{1, 0}}));
    apply(3472, souls({{1, 50}}));
    EXPECT_EQ(tracker.collection.at(1), (PetProgress{3, 0}));
}

TEST_F(PetTrackerTest, EntryThresholdsAndSoulsToTheTop)
{
    tracker.collection_known = true;
    tracker.collection = {{1, {1, 20}}, {2, {3, 0}}};
    const PetEntry fox = build_pet_entry(tracker, 1);
    EXPECT_EQ(fox.nazev, "Liska");
    EXPECT_EQ(fox.ikona, "/ikony-petu/liska.webp");
    EXPECT_EQ(fox.rod, "selmy");
    EXPECT_EQ(fox.level, 1);
    EXPECT_EQ(fox.prah, 25u);
    // The cost of the remaining levels minus the souls already held, 80 in all.
    EXPECT_EQ(fox.do_max, 25u + 75u - 20u);

    const PetEntry owl = build_pet_entry(tracker, 2);
    EXPECT_EQ(owl.ikona, std::nullopt);
    EXPECT_EQ(owl.prah, std::nullopt);
    EXPECT_EQ(owl.do_max, std::nullopt);
    tracker.region_flag = true;
    EXPECT_EQ(build_pet_entry(tracker, 2).prah, 100u);
    // With the flag, level 3 has two levels above it: 100 + 180.
    EXPECT_EQ(build_pet_entry(tracker, 2).do_max, 280u);

    // Once the collection is known, an absent pet has level 0 and no souls. Before that its level
    // is empty, since it cannot be told.
    const PetEntry stranger = build_pet_entry(tracker, 99);
    EXPECT_EQ(stranger.nazev, std::nullopt);
    EXPECT_EQ(stranger.level, 0);
    EXPECT_EQ(stranger.souly, 0u);
}

TEST_F(PetTrackerTest, CollectionMessage)
{
    // These 3 souls wait, then vanish when the game's collection arrives: pet 1 ends with the 9
    // from the message, not 12.
    apply(3472, souls({{1, 3}}));
    // For a repeated pet the later level and the later souls win. Pet 77 has souls but no level
    // entry and is left out. The values are taken as sent: pet 3 stays at level 0 with 6 souls
    // although that level costs 5.
    apply(144, collection({{1, 1, 2}, {2, 2, 1}, {3, 3, 0}, {1, 1, 3}}, {{1, 9}, {3, 4}, {3, 6}, {77, 1}}));
    EXPECT_EQ(tracker.collection, (PetCollection{{1, {3, 9}}, {3, {0, 6}}})); // 2 had no souls entry
    EXPECT_TRUE(tracker.collection_known);
    EXPECT_TRUE(tracker.collection_to_save);
    EXPECT_TRUE(tracker.view_changed);
    EXPECT_TRUE(tracker.pending_souls.empty());

    const PetCollection before = tracker.collection;
    // One bad entry voids the entire message: a level of 6, two ids that differ, a count of 2001,
    // or a list that ends early or is missing. The collection must stay as it was, not half
    // replaced.
    const std::vector<std::uint8_t> void_messages[] = {
        collection({{1, 1, 6}}, {{1, 0}}),
        collection({{1, 2, 1}}, {{1, 0}}),
        PayloadBuilder{}.zeros(4).varint(2001).build(),
        PayloadBuilder{}.zeros(4).varint(1).u32le(1).u32le(1).build(),
        PayloadBuilder{}.zeros(4).build(),
    };
    for (const auto& payload : void_messages) {
        apply(144, payload);
        EXPECT_EQ(tracker.collection, before);
    }
    auto cut = collection({{1, 1, 1}}, {{1, 5}});
    cut.pop_back();
    apply(144, cut);
    EXPECT_EQ(tracker.collection, before);

    tracker.from_file = true;
    // An empty but well-formed list from the game is real information and replaces the old
    // collection, unlike an empty file.
    apply(144, collection({}, {}));
    EXPECT_TRUE(tracker.collection.empty());
    EXPECT_TRUE(tracker.collection_known);
    EXPECT_FALSE(tracker.from_file);
}

TEST_F(PetTrackerTest, SoulsBeforeTheCollectionWaitAndJoinTheInstalledOne)
{
    apply(3472, souls({{1, 30}, {3, 4}}));
    EXPECT_FALSE(tracker.collection_to_save);
    const PetEntry pending = build_pet_entry(tracker, 1);
    EXPECT_EQ(pending.level, std::nullopt);
    EXPECT_EQ(pending.souly, 30u);
    EXPECT_EQ(pending.prah, std::nullopt);

    // The waiting souls are added to the loaded values and can raise levels: pet 1 has 1 + 30 =
    // 31, pays 5 and 25, and ends at level 2 with 1. Pet 3 is not in the file and starts from
    // level 0.
    install_pet_collection(tracker, {{1, {0, 1}}, {2, {3, 5}}});
    EXPECT_EQ(tracker.collection, (PetCollection{{1, {2, 1}}, {2, {3, 5}}, {3, {0, 4}}}));
    EXPECT_TRUE(tracker.collection_known);
    EXPECT_TRUE(tracker.from_file);
    EXPECT_FALSE(tracker.collection_to_save);
    EXPECT_TRUE(tracker.pending_souls.empty());

    // Once known, a loaded collection is not taken again; the game's souls are saved.
    install_pet_collection(tracker, {{9, {1, 1}}});
    EXPECT_FALSE(tracker.collection.contains(9));
    // Pet 2 is already at the top, so its souls do not change, yet the message still marks the
    // collection for saving.
    apply(3472, souls({{2, 7}}));
    EXPECT_TRUE(tracker.collection_to_save);
    EXPECT_TRUE(build_pet_view(tracker).z_pameti);
}

TEST_F(PetTrackerTest, EmptyLoadedCollectionIsNotInstalled)
{
    // Otherwise an empty file would make every pet look missing before the game has said anything.
    install_pet_collection(tracker, {});
    EXPECT_FALSE(tracker.collection_known);
    EXPECT_FALSE(tracker.view_changed);
}

TEST_F(PetTrackerTest, RecentPetsNewestFirstWithoutRepeats)
{
    // The list holds 16 pets, so the 17th pushes out pet 1.
    for (std::uint32_t pet = 1; pet <= 17; ++pet)
        apply(3472, souls({{pet, 1}}));
    ASSERT_EQ(tracker.recent.size(), 16u);
    EXPECT_EQ(tracker.recent.front(), 17u);
    EXPECT_EQ(tracker.recent.back(), 2u);
    // A pet already listed moves to the front and no other pet is lost.
    apply(3472, souls({{5, 1}}));
    EXPECT_EQ(tracker.recent.size(), 16u);
    EXPECT_EQ(tracker.recent.front(), 5u);
    EXPECT_EQ(std::count(tracker.recent.begin(), tracker.recent.end(), 5u), 1);

    // A count of zero and a count larger than the records present are both ignored.
    const std::vector<std::uint8_t> broken[] = {souls({}), PayloadBuilder{}.u8(2).u32le(1).u32le(1).build()};
    tracker.view_changed = false;
    for (const auto& payload : broken)
        apply(3472, payload);
    EXPECT_FALSE(tracker.view_changed);
}

TEST_F(PetTrackerTest, RecentListSkipsPetsAtTheTopLevel)
{
    apply(144, collection({{1, 1, 3}, {2, 2, 1}, {3, 3, 0}}, {{1, 0}, {2, 0}, {3, 0}}));
    // Within one message the last pet counts as the newest, giving 2, 1, 3, 4. Pet 1 is at the top
    // level and is dropped from the view, not from the order of the others.
    apply(3472, souls({{4, 1}, {3, 1}, {1, 1}, {2, 1}}));
    const PetView view = build_pet_view(tracker);
    ASSERT_EQ(view.posledni.size(), 3u);
    EXPECT_EQ(view.posledni[0].id, 2u);
    EXPECT_EQ(view.posledni[1].id, 3u);
    EXPECT_EQ(view.posledni[2].id, 4u);
}

TEST_F(PetTrackerTest, NearbyMonstersThroughTheSummonTableAndItsFallbacks)
{
    apply(test::monster_appears(10, 2'000'500, std::nullopt));
    apply(test::monster_appears(11, 2'340'123, std::nullopt)); // via 2,310,123
    apply(test::monster_appears(12, 1'050'000, std::nullopt)); // via 1,040,000
    apply(test::monster_appears(13, 1'009'999, std::nullopt)); // unknown
    apply(test::named_appears(14, "Pejsek", 1, 2'000'500));    // has an owner
    EXPECT_EQ(tracker.nearby.size(), 3u);

    const PetView view = build_pet_view(tracker);
    ASSERT_EQ(view.okoli.size(), 3u);
    // Pet 2 leads with two monsters, entity 10 directly and entity 12 through the fallback; pets 1
    // and 3 have one each.
    EXPECT_EQ(view.okoli[0].pet.id, 2u);
    EXPECT_EQ(view.okoli[0].monster, 2u);
    EXPECT_EQ(view.okoli[1].pet.id, 1u);
    EXPECT_EQ(view.okoli[2].pet.id, 3u);

    tracker.view_changed = false;
    apply(test::entity_gone(12));
    EXPECT_TRUE(tracker.view_changed);
    EXPECT_EQ(tracker.nearby.size(), 2u);
    tracker.view_changed = false;
    // Removing an entity that is no longer tracked must not mark the view.
    apply(test::entity_gone(12));
    EXPECT_FALSE(tracker.view_changed);

    // A new zone forgets the nearby entities.
    apply(test::zone_change(23));
    EXPECT_TRUE(tracker.nearby.empty());
}

TEST_F(PetTrackerTest, NearbyOrderPutsUnownedPetsFirstAndLeavesOutTopLevelOnes)
{
    apply(144, collection({{1, 1, 0}, {2, 2, 2}, {3, 3, 3}}, {{1, 0}, {2, 0}, {3, 0}}));
    // Entity 20 lists pet 2 twice and both entries count, so with entity 21 its total is 3. Pet 3
    // is at the top level and is left out.
    tracker.nearby = {{20, {2, 2, 1, 3}}, {21, {2, 4}}};
    const PetView view = build_pet_view(tracker);
    ASSERT_EQ(view.okoli.size(), 3u);
    EXPECT_EQ(view.okoli[0].pet.id, 1u); // level 0 first despite one monster
    EXPECT_EQ(view.okoli[0].monster, 1u);
    EXPECT_EQ(view.okoli[1].pet.id, 4u); // not in the collection: level 0
    EXPECT_EQ(view.okoli[2].pet.id, 2u);
    EXPECT_EQ(view.okoli[2].monster, 3u);
}

TEST_F(PetTrackerTest, NearbyMapStopsTakingEntitiesAtItsCap)
{
    // A full map refuses a new entity and keeps those it has.
    for (std::uint64_t e = 1; e <= max_nearby_entities; ++e)
        tracker.nearby[e] = {1};
    apply(test::monster_appears(5000, 2'000'500, std::nullopt));
    EXPECT_FALSE(tracker.nearby.contains(5000));
}

TEST_F(PetTrackerTest, ZoneAndAbyss)
{
    apply(test::zone_change(23));
    EXPECT_TRUE(tracker.view_changed);
    EXPECT_EQ(build_pet_view(tracker).mapa, 23u);
    EXPECT_TRUE(build_pet_view(tracker).abyss);
    tracker.view_changed = false;
    // Repeating the current zone is no change and must not mark the view.
    apply(test::zone_change(23));
    EXPECT_FALSE(tracker.view_changed);
    // This message clears the zone, and the abyss state goes with it.
    apply(8502, PayloadBuilder{}.zeros(7).build());
    EXPECT_TRUE(tracker.view_changed);
    EXPECT_EQ(build_pet_view(tracker).mapa, std::nullopt);
    EXPECT_FALSE(build_pet_view(tracker).abyss);
}

TEST_F(PetTrackerTest, ShopListFromPetItems)
{
    PayloadBuilder b;
    // A record is an item and a 64-bit value, found here after a leading byte. The value must be
    // 1, so the first 7'000'001 with value 2 is skipped, and the repeated 7'000'002 is listed
    // once. Pets follow the order of their first valid record: 3, then 1.
    b.u8(9).u32le(7'000'002).u64le(1).u32le(7'000'001).u64le(2).u32le(7'000'001).u64le(1).u32le(7'000'002).u64le(1).u8(0);
    apply(37206, b.build());
    EXPECT_EQ(tracker.shop, (std::vector<std::uint32_t>{3, 1}));
    EXPECT_EQ(tracker.shop_number, 1u);

    tracker.collection_known = true;
    // One purchase brings five souls and the count rounds up: 75 - 70 = 5 needs one, 75 - 69 = 6
    // needs two.
    tracker.collection = {{3, {2, 70}}, {1, {2, 69}}};
    PetView view = build_pet_view(tracker);
    ASSERT_EQ(view.obchod.size(), 2u);
    EXPECT_EQ(view.obchod[0].nakupu, 1u); // 5 to go
    EXPECT_EQ(view.obchod[1].nakupu, 2u); // 6 to go
    EXPECT_EQ(view.obchod_cislo, 1u);

    // A record that exactly fills the payload counts; one without the value 1 does not.
    apply(37206, PayloadBuilder{}.u32le(7'000'001).u64le(1).build());
    EXPECT_EQ(tracker.shop, (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(tracker.shop_number, 2u);
    // With no valid record the list is emptied, but shop_number stays, since it advances when a
    // list with pets arrives.
    apply(37206, PayloadBuilder{}.u32le(7'000'001).u64le(3).u8(0).build());
    EXPECT_TRUE(tracker.shop.empty());
    EXPECT_EQ(tracker.shop_number, 2u);
    EXPECT_TRUE(build_pet_view(tracker).obchod.empty());
}

TEST_F(PetTrackerTest, ViewListsOfTheCollection)
{
    // While the collection is unknown, the lists stay empty instead of showing the whole catalogue
    // as missing.
    PetView unknown = build_pet_view(tracker);
    EXPECT_TRUE(unknown.chybi.empty());
    EXPECT_TRUE(unknown.ne_max.empty());
    EXPECT_EQ(unknown.sbirka_celkem, 200u);

    apply(144, collection({{1, 1, 3}, {2, 2, 0}, {50, 50, 1}}, {{1, 0}, {2, 0}, {50, 0}}));
    const PetView view = build_pet_view(tracker);
    std::vector<std::uint32_t> missing, below;
    for (const auto& e : view.chybi)
        missing.push_back(e.id);
    for (const auto& e : view.ne_max)
        below.push_back(e.id);
    // Missing means a catalogue pet at level 0 or absent from the collection. Pet 50 is not in the
    // catalogue but is still listed below the top level and counted as owned.
    EXPECT_EQ(missing, (std::vector<std::uint32_t>{2, 3}));
    EXPECT_EQ(below, (std::vector<std::uint32_t>{2, 3, 50}));
    EXPECT_EQ(view.mam, 2u);
    EXPECT_EQ(view.na_max, 1u);
    EXPECT_TRUE(view.znama);

    // The flag raises the top level from 3 to 5, so pet 1 no longer counts as finished, and the
    // total rises from 200 to 300.
    set_pet_region_flag(tracker, true);
    EXPECT_TRUE(tracker.view_changed);
    EXPECT_EQ(build_pet_view(tracker).na_max, 0u);
    EXPECT_EQ(build_pet_view(tracker).sbirka_celkem, 300u);
    // The first take returns a view and clears the mark; the second finds nothing new.
    EXPECT_TRUE(take_pet_view(tracker));
    EXPECT_FALSE(take_pet_view(tracker));
}

} // namespace
} // namespace zv
