/*
 * Checks that a world snapshot written as JSON text is read back unchanged, and that the reader is
 * strict about form but orders, trims and removes repeats in what it accepts. Text goes through
 * world_snapshot_text and parse_world_snapshot; a malformed text gives no snapshot at all rather
 * than a partial one. The later tests carry the same data through install_world_snapshot and
 * through a file on disk.
 */
#include "boj/svet/svet_cteni.hpp"

#include "boj/svet/svet_soubor.hpp"
#include "boj/svet/world_part.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zv {
namespace {

// Pairs full records with ones whose optional fields are empty, and uses the largest values of
// several number types, a negative offset and text that needs escaping. The lists already keep the
// reader's order and limits; otherwise the snapshot read back would differ from this one.
SvetSnimek filled_snapshot()
{
    SvetSnimek s;
    s.eventy = {{1001, 2, 0, 1'700'000'000'000, 1'700'000'600'000, 1'700'000'000'500}, {1002, 1, 3, 0, 0, 0}};
    s.jadra = {{1001, 0}, {2001, 2}};
    s.jadra_ms = 9;
    s.oznameni = {{5, 139, "zabit", 2'000'001, "Drak", "Elyos", "Hrac", 65535, {"Elyos", "Hrac:65535", "2000001"}},
                  {6, 7, "jine", {}, {}, {}, {}, {}, {}}};
    s.odmeny = {{8, 2'000'001, {}, {{1'000'000, 2, "Kamen"}, {4'000'000, 4'294'967'295u, {}}}}};
    s.bossove = {{2'000'001, "Drak", {30, 20}, {25}, 5}, {2'000'002, "Obr", {10}, {}, {}}};
    s.legie = {{"Legie", "Uvod", "Řekl \"ahoj\"\na\\b", 1, 2}, {{}, {}, "x", 3, 3}};
    s.posun_serveru_ms = -3'600'000;
    s.zmeneno_ms = 18'446'744'073'709'551'615u;
    return s;
}

TEST(WorldSnapshotReader, RoundTripKeepsEveryField)
{
    const SvetSnimek s = filled_snapshot();
    const std::string text = world_snapshot_text(s);
    auto back = parse_world_snapshot(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
    // Writing the parsed snapshot again has to give the same text, so a save after a restart does
    // not alter the file.
    EXPECT_EQ(world_snapshot_text(*back), text);
}

TEST(WorldSnapshotReader, AcceptedForms)
{
    // Whatever is left out keeps its default, so each of these texts reads as an empty snapshot.
    // The array form may end after its third value, and a member with an unknown name is skipped.
    const std::pair<const char*, std::string> cases[] = {
        {"empty object", "{}"},
        {"empty array", "[]"},
        {"white space around", " \t\r\n{ }\n "},
        {"unknown member", R"({"verze":3,"eventy":[]})"},
        {"array form stopping early", "[[],[],0]"},
    };
    for (const auto& [what, text] : cases) {
        auto s = parse_world_snapshot(text);
        ASSERT_TRUE(s) << what;
        EXPECT_EQ(*s, SvetSnimek{}) << what;
    }

    // The same record may be an object or an array, and both may leave out trailing optional
    // fields. The latest times are 1 for boss 7, 2 for boss 8 and 4 for boss 9, so the file order
    // comes back reversed.
    auto boss = parse_world_snapshot(R"({"bossove":[{"druh":7,"nazev":"B","zabit_ms":[1]},[8,"C",[2]],[9,"D",[3],[4]]]})");
    ASSERT_TRUE(boss);
    ASSERT_EQ(boss->bossove.size(), 3u);
    EXPECT_TRUE(boss->bossove[2].objevil_ms.empty());
    EXPECT_FALSE(boss->bossove[2].interval_ms);
    EXPECT_EQ(boss->bossove[0].druh, 9u); // brought to the tracker's order
    EXPECT_EQ(boss->bossove[0].objevil_ms, std::vector<std::uint64_t>{4});

    // Members of an object may come in any order, an unknown one is skipped together with its
    // nested value, and an optional field may be null or absent.
    auto records = parse_world_snapshot(
        R"({"oznameni":[{"parametry":[],"typ":"jine","sablona":1,"cas_ms":2,"extra":{"a":[1]}}],)"
        R"("odmeny":[[1,2000001,null,[[1000000,1,null]]]],"legie":[{"zprava":"z","poprve_ms":1,"naposledy_ms":2}],)"
        R"("jadra":[[2001,1]],"eventy":[[1001,1,0,5,6,7]],"posun_serveru_ms":-5})");
    ASSERT_TRUE(records);
    EXPECT_EQ(records->oznameni[0].sablona, 1u);
    EXPECT_FALSE(records->oznameni[0].server);
    EXPECT_EQ(records->odmeny[0].predmety[0].id, 1'000'000u);
    EXPECT_FALSE(records->legie[0].legie);
    EXPECT_EQ(records->jadra[0].vlastnik, 1);
    EXPECT_EQ(records->eventy[0].prijato_ms, 7u);
    EXPECT_EQ(records->posun_serveru_ms, -5);
}

TEST(WorldSnapshotReader, RejectedTexts)
{
    // The outer object counts as a level: 1 + 128 brackets make 129 and are refused, 1 + 127 make
    // 128 and are read. The limit holds inside an unknown member too, though its value is thrown
    // away.
    const std::string deep = std::string(R"({"x":)") + std::string(128, '[') + std::string(128, ']') + "}";
    const std::string fine_deep = std::string(R"({"x":)") + std::string(127, '[') + std::string(127, ']') + "}";
    ASSERT_TRUE(parse_world_snapshot(fine_deep));

    // One bad value rejects the whole text. Numbers must be plain integers that fit the field, so
    // 1.0 and 1e3 fail as well as 256 for an 8-bit phase. A snapshot has nine members, so a tenth
    // array value is one too many.
    const std::pair<const char*, std::string> cases[] = {
        {"empty file", ""},
        {"byte-order mark", "\xEF\xBB\xBF{}"},
        {"a number", "5"},
        {"null", "null"},
        {"text after the value", "{} x"},
        {"two values", "{}{}"},
        {"cut short", R"({"eventy":[)"},
        {"repeated member", R"({"eventy":[],"eventy":[]})"},
        {"repeated member in a record", R"({"jadra":[{"id":1001,"id":1002,"vlastnik":0}]})"},
        {"notice without parametry", R"({"oznameni":[{"cas_ms":1,"sablona":2,"typ":"jine"}]})"},
        {"boss without zabit_ms", R"({"bossove":[{"druh":1,"nazev":"B","objevil_ms":[]}]})"},
        {"server beyond 16 bits",
         R"({"oznameni":[{"cas_ms":1,"sablona":2,"typ":"zabit","server":70000,"parametry":[]}]})"},
        {"phase beyond 8 bits", R"({"eventy":[{"id":1,"faze":256,"pod":0,"od_ms":0,"do_ms":0,"prijato_ms":0}]})"},
        {"fraction", R"({"jadra_ms":1.0})"},
        {"exponent", R"({"jadra_ms":1e3})"},
        {"negative unsigned", R"({"zmeneno_ms":-1})"},
        {"offset beyond 64 bits", R"({"posun_serveru_ms":9223372036854775808})"},
        {"text for a number", R"({"jadra_ms":"5"})"},
        {"null for a list", R"({"eventy":null})"},
        {"null for a required text", R"({"legie":[{"zprava":null,"poprve_ms":1,"naposledy_ms":2}]})"},
        {"number in the parameters", R"({"oznameni":[{"cas_ms":1,"sablona":2,"typ":"jine","parametry":[1]}]})"},
        {"ten values", "[[],[],0,[],[],[],[],0,0,0]"},
        {"short record array", R"({"jadra":[[2001]]})"},
        {"long boss array", R"({"bossove":[[1,"B",[],[],null,5]]})"},
        {"notice array without its optionals", R"({"oznameni":[[1,2,"jine",[]]]})"},
        {"nesting deeper than 128", deep},
    };
    for (const auto& [what, text] : cases)
        EXPECT_FALSE(parse_world_snapshot(text)) << what;
}

TEST(WorldSnapshotReader, BringsTheFileToTheTrackersRules)
{
    // Breaks the tracker's limits and order on purpose: repeated ids, lists that are too long and
    // events out of order. The reader is expected to repair these instead of refusing the text.
    SvetSnimek s;
    s.eventy = {{3000, 1, 0, 1, 1, 1}, {1000, 1, 0, 2, 2, 2}, {3000, 2, 0, 3, 3, 3}};
    s.jadra = {{2001, 1}, {1001, 0}, {2001, 2}};
    for (std::uint64_t i = 0; i < 25; ++i)
        s.oznameni.push_back({100 - i, 7, "jine", {}, {}, {}, {}, {}, {}});
    for (std::uint64_t i = 0; i < 31; ++i)
        s.odmeny.push_back({100 - i, 2'000'001, {}, {{1'000'000, 1, {}}}});
    // Entry 1 repeats the text of entry 0. Of twelve messages eleven differ, the list keeps ten,
    // and "z2" moves up to index 1.
    for (std::uint64_t i = 0; i < 12; ++i)
        s.legie.push_back({{}, {}, i == 1 ? "z0" : "z" + std::to_string(i), 100 - i, 100 - i});
    for (std::uint32_t i = 0; i < 61; ++i)
        s.bossove.push_back({3'000'000 + i, "B", {1000 + i}, {}, {}});
    // A repeated boss id with by far the latest time. It would lead the list if repeats were
    // removed after sorting, so the first entry has to win before the order is made.
    s.bossove.push_back({3'000'005, "again", {999'999}, {}, {}});
    // Lowers the latest time of the first boss from 1000 to 7. It stays the smallest key of 61, so
    // this is the entry the limit of sixty removes.
    s.bossove[0].zabit_ms = {7, 6, 5, 4, 3, 2, 1};

    auto loaded = parse_world_snapshot(world_snapshot_text(s));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->eventy.size(), 2u);
    EXPECT_EQ(loaded->eventy[0].id, 1000u);
    EXPECT_EQ(loaded->eventy[1].faze, 1); // the first entry of an id wins
    // Cores keep the order of the file, unlike events, which are sorted by id.
    EXPECT_EQ(loaded->jadra, (std::vector<Jadro>{{2001, 1}, {1001, 0}}));
    EXPECT_EQ(loaded->oznameni.size(), 20u);
    EXPECT_EQ(loaded->oznameni.front().cas_ms, 100u);
    EXPECT_EQ(loaded->odmeny.size(), 30u);
    ASSERT_EQ(loaded->legie.size(), 10u);
    EXPECT_EQ(loaded->legie[1].zprava, "z2");
    ASSERT_EQ(loaded->bossove.size(), 60u);
    EXPECT_EQ(loaded->bossove.front().druh, 3'000'060u);
    EXPECT_EQ(loaded->bossove.back().druh, 3'000'000u + 1); // the lowest key fell off
    EXPECT_TRUE(std::none_of(loaded->bossove.begin(), loaded->bossove.end(),
                             [](const BossPozorovani& b) { return b.nazev == "again"; }));

    // The boss with too many times fell off the list above, so the limit of five times per list
    // needs a snapshot of its own. The first five stay, so 2 and 1 are cut.
    SvetSnimek few_times;
    few_times.bossove = {{1, "B", {7, 6, 5, 4, 3, 2, 1}, {9, 8, 7, 6, 5, 4}, {}}};
    auto capped = parse_world_snapshot(world_snapshot_text(few_times));
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->bossove[0].zabit_ms, (std::vector<std::uint64_t>{7, 6, 5, 4, 3}));
    EXPECT_EQ(capped->bossove[0].objevil_ms.size(), 5u);
}

TEST(WorldSnapshotReader, ImplausibleOffsetIsNoOffset)
{
    struct Case {
        std::int64_t saved;
        std::int64_t loaded;
    };
    // An offset has to be smaller than 86,400,000 ms in either direction; the bound itself already
    // reads as zero. INT64_MIN has no positive counterpart in 64 bits, so taking its absolute
    // value would overflow.
    const Case cases[] = {{-86'399'999, -86'399'999}, {86'399'999, 86'399'999}, {86'400'000, 0},
                          {INT64_MIN, 0}, {INT64_MAX, 0}};
    for (const Case& c : cases) {
        SvetSnimek s;
        s.posun_serveru_ms = c.saved;
        auto loaded = parse_world_snapshot(world_snapshot_text(s));
        ASSERT_TRUE(loaded) << c.saved;
        EXPECT_EQ(loaded->posun_serveru_ms, c.loaded) << c.saved;

        WorldPart world;
        // Both marks are cleared first so that the checks below show whether installing a snapshot
        // sets them. It must not, since loaded data needs no new save.
        world.save_wanted = world.view_changed = false;
        install_world_snapshot(world, s); // a caller that skipped the reader gets the same rule
        // A stored zero means that no offset is known, so the live value is empty rather than
        // zero.
        EXPECT_EQ(world.server_offset, c.loaded == 0 ? std::nullopt : std::optional<std::int64_t>(c.loaded)) << c.saved;
        EXPECT_EQ(world.snapshot.posun_serveru_ms, c.loaded);
        EXPECT_FALSE(world.save_wanted);
        EXPECT_FALSE(world.view_changed);
    }
}

TEST(WorldSnapshotFile, SavesAndLoadsBesideTheHistory)
{
    // The process id keeps test runs going on at the same time apart. The folder is removed first
    // because an earlier run with the same id may have left files behind.
    const auto folder = std::filesystem::temp_directory_path() / ("zv-svet-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto path = world_file_beside(folder / "historie-boje.json");
    EXPECT_EQ(path, folder / "svet.json");

    // A file that does not exist gives an empty result, as a damaged one does further down, so a
    // caller handles both in the same way.
    EXPECT_FALSE(load_world_snapshot(path));
    ASSERT_TRUE(save_world_snapshot(path, filled_snapshot()));
    // No temporary file may remain beside the saved one after a successful save.
    EXPECT_FALSE(std::filesystem::exists(folder / "svet.json.tmp"));
    auto back = load_world_snapshot(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, filled_snapshot());

    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before it is loaded again. The notice lacks required members, so the load fails.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << R"({"oznameni":[{"cas_ms":1}]})";
    EXPECT_FALSE(load_world_snapshot(path));
    // The parent folder does not exist, and the save reports failure.
    EXPECT_FALSE(save_world_snapshot(folder / "chybi" / "svet.json", {}));
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace zv
