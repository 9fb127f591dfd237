/*
 * Checks the text form and the disk handling of two maps a BuffTracker keeps: learned, from buff
 * id to item id, and remembered, from buff id to duration and end. The string tests pair the
 * serializers with their readers and feed the readers malformed text. The fixture tests hand a
 * tracker and the path of a history file to load_buff_files and save_buff_files, which work on two
 * files in that path's folder. The changed flags tie saving to the tracker: a map is written while
 * its flag is set, and the flag is cleared once the write has succeeded.
 */
#include "boj/buffy/buff_files.hpp"

#include "podpora/docasna_slozka.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(BuffFiles, RoundTrips)
{
    // 4'294'967'295 is the largest 32-bit value, so key and value are both tried at the top of
    // their range, and 0 must be accepted as a key.
    const std::unordered_map<std::uint32_t, std::uint32_t> learned{{0, 1}, {987, 9001}, {4'294'967'295u, 4'294'967'295u}};
    auto back = read_learned_consumables(serialize_learned_consumables(learned));
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(back.value(), learned);

    // UINT64_MAX has to come back exactly. Passing through a double would lose it, since 53 bits
    // of precision cannot hold it.
    const std::map<std::uint32_t, ZapamatovanyBuff> remembered{{123, {7, 5}}, {4, {60'000, UINT64_MAX}}};
    auto memory = read_remembered_buffs(serialize_remembered_buffs(remembered));
    ASSERT_TRUE(memory) << memory.error().display();
    EXPECT_EQ(memory.value(), remembered);

    // Pins the exact bytes, without spaces and with trvani_ms first. In {7, 5} the duration comes
    // before the end, as in the other expected values here.
    EXPECT_EQ(serialize_remembered_buffs({{123, {7, 5}}}), R"({"123":{"trvani_ms":7,"konec_ms":5}})");
    EXPECT_EQ(serialize_learned_consumables({}), "{}");
}

TEST(BuffFiles, LearnedConsumablesReader)
{
    // loaded is empty where the reader must fail; an empty Map means valid text with no entries.
    struct Case {
        std::string_view text;
        std::optional<std::unordered_map<std::uint32_t, std::uint32_t>> loaded;
    };
    using Map = std::unordered_map<std::uint32_t, std::uint32_t>;
    // A repeated key takes its last value, so 5 ends up as 2. Keys are bare decimal digits up to
    // 4294967295, and values must be written as integers, so 1.0 and 1e2 fail although they are
    // whole. One bad entry rejects the entire text, as the null after a good "5":9 shows.
    const Case cases[] = {
        {"{}", Map{}},
        {" \t\r\n{\"5\":9}\n ", Map{{5, 9}}},
        {R"({"5":1,"5":2})", Map{{5, 2}}},
        {"[]", std::nullopt},
        {R"({"5":9} x)", std::nullopt},
        {"\xEF\xBB\xBF{}", std::nullopt},
        {R"({"-5":9})", std::nullopt},
        {R"({"+5":9})", std::nullopt},
        {R"({"a":9})", std::nullopt},
        {R"({"":9})", std::nullopt},
        {R"({"4294967296":9})", std::nullopt},
        {R"({"5":4294967296})", std::nullopt},
        {R"({"5":1.0})", std::nullopt},
        {R"({"5":1e2})", std::nullopt},
        {R"({"5":-1})", std::nullopt},
        {R"({"5":"9"})", std::nullopt},
        {R"({"5":9,"6":null})", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = read_learned_consumables(c.text);
        ASSERT_EQ(read.ok(), c.loaded.has_value());
        if (c.loaded) {
            EXPECT_EQ(read.value(), *c.loaded);
        }
    }
}

TEST(BuffFiles, RememberedBuffsReader)
{
    using Map = std::map<std::uint32_t, ZapamatovanyBuff>;
    struct Case {
        std::string_view text;
        std::optional<Map> loaded;
    };
    // An entry is either an object or the array [duration, end] with exactly two elements. In an
    // object the order is free and the unknown key x is skipped, but a missing or repeated
    // trvani_ms is an error. A repeated buff id is allowed and its later entry wins.
    const Case cases[] = {
        {R"({"123":{"konec_ms":5,"trvani_ms":7}})", Map{{123, {7, 5}}}},
        {R"({"123":[7,5]})", Map{{123, {7, 5}}}},
        {R"({"123":{"x":[1,{}],"trvani_ms":7,"konec_ms":5}})", Map{{123, {7, 5}}}},
        {R"({"123":[7,5],"123":[8,6]})", Map{{123, {8, 6}}}},
        {R"({"123":{"trvani_ms":7}})", std::nullopt},
        {R"({"123":{"trvani_ms":7,"trvani_ms":8,"konec_ms":5}})", std::nullopt},
        {R"({"123":[7]})", std::nullopt},
        {R"({"123":[7,5,1]})", std::nullopt},
        {R"({"123":[7,-5]})", std::nullopt},
        {R"({"123":7})", std::nullopt},
        {R"([[7,5]])", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = read_remembered_buffs(c.text);
        ASSERT_EQ(read.ok(), c.loaded.has_value());
        if (c.loaded) {
            EXPECT_EQ(read.value(), *c.loaded);
        }
    }
    // Nesting is bounded.
    const std::string deep = R"({"1":{"trvani_ms":7,"konec_ms":5,"x":)" + std::string(200, '[') + std::string(200, ']') + "}}";
    // The brackets are balanced and the known fields are present, so the depth of 200 is the one
    // thing left to refuse.
    EXPECT_FALSE(read_remembered_buffs(deep));
}

class BuffFilesOnDisk : public ::testing::Test {
protected:
    test::TempFolder folder;
    // The history file itself is never created; its path tells where the buff files lie. It is
    // built from folder, so it must stay declared after it.
    std::filesystem::path history = folder / "historie-boje.json";
};

TEST_F(BuffFilesOnDisk, FreshStartReplacesTheMapsOfFilesThatRead)
{
    BuffTracker tracker;
    tracker.learned = {{1, 2}};
    tracker.remembered = {{3, {4, 5}}};
    load_buff_files(tracker, history); // nothing there: both stay
    EXPECT_EQ(tracker.learned.size(), 1u);
    EXPECT_EQ(tracker.remembered.size(), 1u);

    // The loaded map replaces the old one instead of merging with it, so the entry for 1 is gone
    // afterwards.
    folder.write("buffy-predmety.json", R"({"10":20})");
    folder.write("buffy-pamet.json", R"({"30":{"trvani_ms":7}})"); // unreadable
    load_buff_files(tracker, history);
    EXPECT_EQ(tracker.learned, (std::unordered_map<std::uint32_t, std::uint32_t>{{10, 20}}));
    EXPECT_EQ(tracker.remembered.size(), 1u);
    // What was just loaded already matches the disk, so it must not be flagged for writing.
    EXPECT_FALSE(tracker.learned_changed);
}

TEST_F(BuffFilesOnDisk, WritesWhenFlaggedAndTriesAgainAfterAFailedWrite)
{
    BuffTracker tracker;
    tracker.learned = {{10, 20}};
    tracker.remembered = {{30, {60'000, 99}}};
    // Both maps have content but neither flag is set, so nothing is written.
    save_buff_files(tracker, history);
    EXPECT_FALSE(folder.exists("buffy-predmety.json"));

    tracker.learned_changed = tracker.remembered_changed = true;
    // A directory under the temporary file's name keeps that file from being opened for writing.
    // The learned map must still be saved, as the two writes do not depend on each other.
    std::filesystem::create_directory(folder / "buffy-pamet.json.tmp"); // the write of this file fails
    save_buff_files(tracker, history);
    EXPECT_EQ(folder.read("buffy-predmety.json"), R"({"10":20})");
    EXPECT_FALSE(tracker.learned_changed);
    EXPECT_FALSE(folder.exists("buffy-pamet.json"));
    EXPECT_TRUE(tracker.remembered_changed);

    std::filesystem::remove(folder / "buffy-pamet.json.tmp");
    // The flag left set by the failed write is what makes this call try again, with no new change
    // to the map.
    save_buff_files(tracker, history);
    EXPECT_EQ(folder.read("buffy-pamet.json"), R"({"30":{"trvani_ms":60000,"konec_ms":99}})");
    EXPECT_FALSE(tracker.remembered_changed);
    EXPECT_FALSE(folder.exists("buffy-pamet.json.tmp"));
}

} // namespace
} // namespace zv
