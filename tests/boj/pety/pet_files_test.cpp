/*
 * Covers the pet collection on disk: its JSON text, the strict reader, and the loading and saving
 * around a PetTracker. The file maps each pet id to a pair of level and souls and lies in the same
 * folder as the battle history. Loading into a tracker installs a non-empty collection; saving is
 * driven by the collection_to_save flag, which stays set until a write succeeds. A separate path
 * builds a view straight from the file without a tracker from the caller.
 */
#include "boj/pety/pet_files.hpp"

#include "podpora/docasna_slozka.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

const Catalog<PetKatalog> pet_table{{12, {"Liska", "liska.webp", std::nullopt}}};
const Catalog<std::vector<std::uint32_t>> no_summons;
const Catalog<std::uint32_t> no_items;
// The three tables are defined above this line because objects in one source file are initialised
// in order of definition.
const PetCatalogs fake_catalogs{pet_table, no_summons, no_items};

TEST(PetFiles, RoundTripAndTheEmptyCollection)
{
    EXPECT_EQ(serialize_pet_collection({}), "{}");
    EXPECT_EQ(serialize_pet_collection({{12, {2, 7}}}), R"({"12":[2,7]})");
    // The extremes of each field must survive, including level 255: the file format checks widths,
    // not whether a level can be reached.
    const PetCollection pets{{0, {0, 0}}, {12, {2, 7}}, {4'294'967'295u, {255, 4'294'967'295u}}};
    auto back = read_pet_collection(serialize_pet_collection(pets));
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(back.value(), pets);
}

TEST(PetFiles, StrictReader)
{
    struct Case {
        std::string_view text;
        std::optional<PetCollection> loaded;
    };
    // A repeated pet is allowed and its last pair wins. A pair needs exactly two integers, with
    // the level up to 255 and the souls within 32 bits, and the key must be a number. An empty
    // object is a valid empty collection, not a failure.
    const Case cases[] = {
        {R"({"12":[2,7]})", PetCollection{{12, {2, 7}}}},
        {"\n{}\t", PetCollection{}},
        {R"({"12":[2,7],"12":[3,1]})", PetCollection{{12, {3, 1}}}},
        {R"({"12":[2]})", std::nullopt},
        {R"({"12":[2,7,1]})", std::nullopt},
        {R"({"12":[256,7]})", std::nullopt},
        {R"({"12":[2,4294967296]})", std::nullopt},
        {R"({"12":[2.5,7]})", std::nullopt},
        {R"({"12":{"level":2}})", std::nullopt},
        {R"({"x12":[2,7]})", std::nullopt},
        {R"([])", std::nullopt},
        {R"({"12":[2,7]}{})", std::nullopt},
        {"\xEF\xBB\xBF{}", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = read_pet_collection(c.text);
        ASSERT_EQ(read.ok(), c.loaded.has_value());
        if (c.loaded) {
            EXPECT_EQ(read.value(), *c.loaded);
        }
    }
}

class PetFilesOnDisk : public ::testing::Test {
protected:
    PetFilesOnDisk() { tracker.catalogs = &fake_catalogs; }

    // Must be declared before history, whose initialiser uses it; members are initialised in
    // declaration order.
    test::TempFolder folder;
    std::filesystem::path history = folder / "historie-boje.json";
    PetTracker tracker;
};

TEST_F(PetFilesOnDisk, FreshStartInstallsANonEmptyFileOnly)
{
    folder.write("pety-sbirka.json", "{}");
    // An empty file leaves the collection unknown, which is why the same tracker can still take
    // the second file. Data that was just read is not marked for saving.
    load_pet_file(tracker, history);
    EXPECT_FALSE(tracker.collection_known);

    folder.write("pety-sbirka.json", R"({"12":[2,7]})");
    load_pet_file(tracker, history);
    EXPECT_TRUE(tracker.collection_known);
    EXPECT_TRUE(tracker.from_file);
    EXPECT_EQ(tracker.collection, (PetCollection{{12, {2, 7}}}));
    EXPECT_FALSE(tracker.collection_to_save);
}

TEST_F(PetFilesOnDisk, WritesAKnownCollectionAndRetriesAFailedWrite)
{
    tracker.collection_to_save = true;
    save_pet_file(tracker, history); // nothing known: the flag goes, nothing is written
    EXPECT_FALSE(tracker.collection_to_save);
    EXPECT_FALSE(folder.exists("pety-sbirka.json"));

    tracker.collection_known = true;
    tracker.collection = {{12, {2, 7}}};
    tracker.collection_to_save = true;
    folder.write("pety-sbirka.json", R"({"1":[1,1]})");
    // A directory in place of the temporary file makes the write fail. The flag must stay set for
    // another try, and the old file must keep its content.
    std::filesystem::create_directory(folder / "pety-sbirka.json.tmp");
    save_pet_file(tracker, history);
    EXPECT_TRUE(tracker.collection_to_save);
    EXPECT_EQ(folder.read("pety-sbirka.json"), R"({"1":[1,1]})");

    std::filesystem::remove(folder / "pety-sbirka.json.tmp");
    save_pet_file(tracker, history);
    EXPECT_FALSE(tracker.collection_to_save);
    EXPECT_EQ(folder.read("pety-sbirka.json"), R"({"12":[2,7]})");
}

TEST_F(PetFilesOnDisk, PetViewFromTheFileBesideTheRecordingsFolder)
{
    const auto recordings = folder / "nahravky-boje";
    // The path names the recordings folder, but the file is looked for next to it, not inside. A
    // missing file gives no view.
    EXPECT_FALSE(load_pet_collection(recordings, false, &fake_catalogs));
    folder.write("pety-sbirka.json", R"({"12":[3,0]})");

    const auto plain = load_pet_collection(recordings, false, &fake_catalogs);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->znama);
    EXPECT_TRUE(plain->z_pameti);
    EXPECT_EQ(plain->na_max, 1u);
    EXPECT_EQ(plain->sbirka_celkem, 200u);

    // The same pet at level 3 is at the top without the region flag and below it with the flag, so
    // it moves from na_max to ne_max.
    const auto region = load_pet_collection(recordings, true, &fake_catalogs);
    ASSERT_TRUE(region);
    EXPECT_EQ(region->na_max, 0u);
    ASSERT_EQ(region->ne_max.size(), 1u);
    EXPECT_EQ(region->ne_max[0].nazev, "Liska");
    EXPECT_EQ(region->sbirka_celkem, 300u);

    // An empty collection still gives a view, marked as not known, while the broken text below
    // gives none.
    folder.write("pety-sbirka.json", "{}");
    const auto empty = load_pet_collection(recordings, false, &fake_catalogs);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->znama);

    folder.write("pety-sbirka.json", "{");
    EXPECT_FALSE(load_pet_collection(recordings, false, &fake_catalogs));
}

} // namespace
} // namespace zv
