/*
 * Covers the saved form of the currency objects: writing text, parsing it strictly, installing the
 * result into a CurrencyPart and going through a real file. Parsing yields a SavedCurrencies list
 * that keeps file order and repeats; it becomes a map keyed by serial at install. Text that breaks
 * the format is refused as a whole, so a damaged file never leads to a partial install.
 */
#include "boj/meny/meny_inventar.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zv {
namespace {

TEST(CurrencyInventoryFile, WritesSortedCompactText)
{
    CurrencyPart c;
    c.znamo = true;
    // In memory an object is amount, item, flag; in the text a row is serial, item, amount, flag.
    // Serial 2 with {1, 5, 0} is therefore written as [2,5,1,0].
    c.objects = {{2, {1, 5, 0}}, {18446744073709551615u, {999'999'999'999, 930'100'003, 255}}, {1, {3, 5, 0}}};
    EXPECT_EQ(currency_inventory_text(c),
              R"({"znamo":true,"objekty":[[1,5,3,0],[2,5,1,0],[18446744073709551615,930100003,999999999999,255]]})");
    EXPECT_EQ(currency_inventory_text({}), R"({"znamo":false,"objekty":[]})");
}

TEST(CurrencyInventoryFile, AcceptedForms)
{
    struct Case {
        const char* text;
        SavedCurrencies expected;
    };
    // Missing fields fall back to false and an empty list, and unknown keys are skipped with their
    // nested values. A top-level array is read by position: znamo first, then the objects.
    const Case cases[] = {
        {R"({"objekty":[[1,503700031,20,1]]})", {false, {{1, 503'700'031, 20, 1}}}},
        {"{}", {false, {}}},
        {"[]", {false, {}}},
        {"[true]", {true, {}}},
        {R"([true,[[2,5,1,0],[1,9,9,9]]])", {true, {{2, 5, 1, 0}, {1, 9, 9, 9}}}},
        {" \r\n\t{\"verze\":[1,{\"x\":null}],\"znamo\":true} ", {true, {}}},
    };
    for (const Case& c : cases) {
        auto parsed = parse_currency_inventory(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(CurrencyInventoryFile, RejectedTexts)
{
    // Numbers must be plain non-negative integers that fit their field, so 3e2 is refused although
    // it equals 300, and so are item 4294967296 and flag 256. Rows need exactly four values, and a
    // repeated known key is an error.
    const char* cases[] = {
        "",
        "\xEF\xBB\xBF{}",
        "null",
        "5",
        "{} {}",
        R"({"znamo":true,"znamo":false})",
        R"({"objekty":[],"objekty":[]})",
        R"({"znamo":1})",
        R"({"objekty":{}})",
        R"({"objekty":[[1,2,3]]})",
        R"({"objekty":[[1,2,3,4,5]]})",
        R"({"objekty":[{"serial":1}]})",
        R"({"objekty":[[1,4294967296,3,0]]})",
        R"({"objekty":[[1,2,3,256]]})",
        R"({"objekty":[[-1,2,3,0]]})",
        R"({"objekty":[[1.5,2,3,0]]})",
        R"({"objekty":[[1,2,3e2,0]]})",
        R"({"objekty":[[1,2,18446744073709551616,0]]})",
        "[true,[],1]",
    };
    for (const char* text : cases)
        EXPECT_FALSE(parse_currency_inventory(text)) << text;
}

TEST(CurrencyInventoryFile, InstallReplacesAndMarks)
{
    CurrencyPart c;
    c.objects = {{99, {1, 5, 1}}};
    c.last_full_inventory_ms = 0;
    // Serial 1 comes twice and the later row replaces the earlier one.
    install_currency_inventory(c, {true, {{1, 5, 3, 0}, {2, 7, 4, 1}, {1, 5, 8, 2}}});
    EXPECT_TRUE(c.znamo);
    EXPECT_TRUE(c.view_changed);
    ASSERT_EQ(c.objects.size(), 2u);
    EXPECT_EQ(c.objects.at(1), (CurrencyObject{8, 5, 2})); // a later serial wins
    EXPECT_FALSE(c.objects.contains(99));

    // Installing an empty result also resets znamo, so nothing of the former state remains.
    install_currency_inventory(c, {});
    EXPECT_FALSE(c.znamo);
    EXPECT_TRUE(c.objects.empty());
}

TEST(CurrencyInventoryFile, RoundTripThroughTheDisk)
{
    // The process id keeps parallel runs apart.
    const auto folder = std::filesystem::temp_directory_path() / ("zv-meny-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto path = currency_file_beside(folder / "historie-boje.json");
    EXPECT_EQ(path, folder / "meny-inventar.json");
    EXPECT_FALSE(load_currency_inventory(path));

    CurrencyPart c;
    c.znamo = true;
    // Serial 3 has amount 0 and an unlisted item, and still survives the round trip: neither
    // saving nor loading filters by the currency table.
    c.objects = {{7, {12, 610'610'013, 1}}, {3, {0, 1, 3}}};
    ASSERT_TRUE(save_currency_inventory(path, c));
    auto loaded = load_currency_inventory(path);
    ASSERT_TRUE(loaded);
    CurrencyPart back;
    install_currency_inventory(back, *loaded);
    EXPECT_EQ(back.objects, c.objects);
    EXPECT_TRUE(back.znamo);

    std::ofstream(path, std::ios::binary | std::ios::trunc) << "[true,[[1]]]";
    EXPECT_FALSE(load_currency_inventory(path));
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace zv
