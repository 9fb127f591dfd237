/*
 * Checks the readers that turn JSON text into catalogs keyed by 32-bit ids. A member name that is
 * no id drops its own member, while a bad value or broken JSON empties the whole result. Pet, item
 * and buff records need a name, may leave out the icon and the third field, and skip members they
 * do not know. Failure shows as an empty catalog, the same result as for an empty object.
 */
#include "boj/katalogy/cteni_katalogu.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zv {
namespace {

TEST(ParseCatalogId, DecimalWithOptionalPlusUpTo32Bits)
{
    struct Case {
        const char* name;
        std::optional<std::uint32_t> id;
    };
    // Leading zeros do not count towards the size, so a long run of them before 1 still gives 1,
    // while 4294967296 is one past the 32-bit maximum and gives nothing. The only sign accepted is
    // a single plus followed by digits, so even -0 is refused.
    const Case cases[] = {
        {"1001", 1001u},
        {"+1001", 1001u},
        {"01001", 1001u},
        {"+01001", 1001u},
        {"0", 0u},
        {"000000000000000000001", 1u},
        {"4294967295", 4'294'967'295u},
        {"4294967296", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"-1", std::nullopt},
        {"-0", std::nullopt},
        {"1e3", std::nullopt},
        {" 12", std::nullopt},
        {"12 ", std::nullopt},
        {"1 2", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"++1", std::nullopt},
        {"0x10", std::nullopt},
        {"12a", std::nullopt},
        {"1.0", std::nullopt},
        {"\xD9\xA1", std::nullopt}, // ARABIC-INDIC DIGIT ONE
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_catalog_id(c.name), c.id);
    }
}

// A bad member name drops only its own member; the others stay.
TEST(NameCatalog, DropsMembersWhoseNameIsNoIdAndKeepsTheRest)
{
    const char* text = R"({
        "+1001": "plus",
        "01002": "zeros",
        "-1": "minus",
        "1e3": "exponent",
        " 12": "space before",
        "12 ": "space after",
        "4294967296": "too big",
        "4294967295": "max",
        "\u0037": "escaped seven",
        "x": "letters"
    })";
    Catalog<std::string> catalog = parse_name_catalog(text);
    // Names are judged after JSON escapes are decoded, so the escaped digit becomes the id 7.
    EXPECT_EQ(catalog, (Catalog<std::string>{
                           {1001, "plus"}, {1002, "zeros"}, {4'294'967'295u, "max"}, {7, "escaped seven"}}));
    // These ids would appear if 1e3 were read as 1000, if the spaces around 12 were trimmed, or if
    // 4294967296 wrapped round to 0.
    EXPECT_EQ(catalog.count(1000), 0u);
    EXPECT_EQ(catalog.count(12), 0u);
    EXPECT_EQ(catalog.count(0), 0u);
}

TEST(NameCatalog, RepeatedNameReplacesAndEqualNumbersKeepOne)
{
    // The same name given again replaces the earlier value, so 5 ends as c.
    EXPECT_EQ(parse_name_catalog(R"({"5": "a", "6": "b", "5": "c"})"), (Catalog<std::string>{{5, "c"}, {6, "b"}}));

    // 7 and 007 are different JSON names for the same id. One row must remain, but which text it
    // holds is left open, so callers must not depend on it.
    Catalog<std::string> same_number = parse_name_catalog(R"({"7": "a", "007": "b"})");
    ASSERT_EQ(same_number.size(), 1u);
    EXPECT_TRUE(same_number.at(7) == "a" || same_number.at(7) == "b");
}

TEST(NameCatalog, AnyFailureEmptiesTheWholeCatalog)
{
    // Where a text starts with a valid member 1, the empty result shows that rows already read are
    // discarded too.
    const char* texts[] = {
        R"({"1": "a", "2": 5})",
        R"({"1": "a", "2": null})",
        R"({"1": "a", "2": ["b"]})",
        R"({"1": "a", "x": 5})", // a dropped name still needs a valid value
        R"({"1": "a"} {"2": "b"})",
        R"({"1": "a"} x)",
        R"({"1": "a",)",
        R"(["a", "b"])",
        R"("a")",
        "null",
        "",
        "\xEF\xBB\xBF{\"1\": \"a\"}",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(parse_name_catalog(text).empty());
    }
    EXPECT_EQ(parse_name_catalog("{\"1\": \"a\"}\n \t"), (Catalog<std::string>{{1, "a"}}));
    EXPECT_TRUE(parse_name_catalog("{}").empty());
}

TEST(PetCatalog, RecordFieldsAndWhatEmptiesTheCatalog)
{
    // A valid record stands before the one under test, so a reader that kept what it had read so
    // far would return one row. Its privolani member is not a known field and is skipped.
    const char* good_row = R"("1001": {"nazev": "Black Dragon", "ikona": "UT_Vehicle_Portrait_BlackDragon_01.webp", "rod": "Special", "privolani": 5})";
    struct Case {
        const char* label;
        const char* row; // the member for id 2000
        std::optional<PetKatalog> pet; // nullopt: the whole catalog is empty
    };
    // A missing icon and a null icon give the same empty field, but the name must be a string. A
    // known field may appear once: a second rod fails even with the same value, and a null ikona
    // counts as the first one. The unknown extra may repeat, even with different types.
    const Case cases[] = {
        {"all fields", R"("2000": {"nazev": "A", "ikona": "a.webp", "rod": "Fera"})", PetKatalog{"A", "a.webp", "Fera"}},
        {"member order free", R"("2000": {"rod": "Fera", "ikona": "a.webp", "nazev": "A"})", PetKatalog{"A", "a.webp", "Fera"}},
        {"icon null", R"("2000": {"nazev": "A", "ikona": null, "rod": "Fera"})", PetKatalog{"A", std::nullopt, "Fera"}},
        {"icon missing", R"("2000": {"nazev": "A", "rod": "Fera"})", PetKatalog{"A", std::nullopt, "Fera"}},
        {"only name", R"("2000": {"nazev": "A"})", PetKatalog{"A", std::nullopt, std::nullopt}},
        {"other members skipped", R"("2000": {"privolani": [1, {"x": null}], "nazev": "A", "extra": "x", "extra": 1})",
         PetKatalog{"A", std::nullopt, std::nullopt}},
        {"name missing", R"("2000": {"ikona": "a.webp"})", std::nullopt},
        {"name null", R"("2000": {"nazev": null})", std::nullopt},
        {"name a number", R"("2000": {"nazev": 5})", std::nullopt},
        {"name twice", R"("2000": {"nazev": "A", "nazev": "B"})", std::nullopt},
        {"icon twice", R"("2000": {"nazev": "A", "ikona": null, "ikona": "a.webp"})", std::nullopt},
        {"family twice", R"("2000": {"nazev": "A", "rod": "Fera", "rod": "Fera"})", std::nullopt},
        {"family a number", R"("2000": {"nazev": "A", "rod": 3})", std::nullopt},
        {"record null", R"("2000": null)", std::nullopt},
        {"record a string", R"("2000": "A")", std::nullopt},
        {"bad record under a dropped name", R"("-2000": {"ikona": "a.webp"})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string text = std::string("{") + good_row + ", " + c.row + "}";
        Catalog<PetKatalog> catalog = parse_pet_catalog(text);
        // Without an expected pet the loop must go on to the next case here, because c.pet is
        // dereferenced below.
        if (!c.pet) {
            EXPECT_TRUE(catalog.empty());
            continue;
        }
        ASSERT_EQ(catalog.size(), 2u);
        EXPECT_EQ(catalog.at(1001),
                  (PetKatalog{"Black Dragon", "UT_Vehicle_Portrait_BlackDragon_01.webp", "Special"}));
        EXPECT_EQ(catalog.at(2000), *c.pet);
    }
}

// The item and buff records share the pet record's rules; their third field
// has its own name, and the pet's "rod" is just another skipped member there.
TEST(ItemAndBuffCatalogs, ThirdFieldByItsOwnName)
{
    // rod holds a number here, which fails in a pet record, yet it is skipped because items do not
    // have that field.
    EXPECT_EQ(parse_item_catalog(R"({"510116005": {"nazev": "Wind Serum", "ikona": "p.webp", "skupina": "Lektvary", "rod": 1}})"),
              (Catalog<Predmet>{{510'116'005u, Predmet{"Wind Serum", "p.webp", "Lektvary"}}}));
    EXPECT_TRUE(parse_item_catalog(R"({"1": {"nazev": "A", "skupina": "x", "skupina": "x"}})").empty());
    EXPECT_TRUE(parse_item_catalog(R"({"1": {"skupina": "x"}})").empty());

    // The missing icon becomes an empty field, and skupina is skipped because it belongs to items.
    EXPECT_EQ(parse_buff_catalog(R"({"20112011": {"druh": "Buff", "nazev": "Mana Potion", "skupina": 2}})"),
              (Catalog<BuffKatalog>{{20'112'011u, BuffKatalog{"Mana Potion", std::nullopt, "Buff"}}}));
    EXPECT_TRUE(parse_buff_catalog(R"({"1": {"nazev": "A", "druh": "Buff", "druh": null}})").empty());
    EXPECT_TRUE(parse_buff_catalog(R"({"1": {"nazev": "A", "druh": false}})").empty());
}

TEST(PetIdTables, PetIdsAreUnsigned32BitIntegers)
{
    struct Case {
        const char* value;
        bool ok;
    };
    // The spelling decides, not the value: 1002.0 and 1e3 are whole numbers but are refused, as is
    // a number in quotes.
    const Case cases[] = {
        {"1002", true},
        {"0", true},
        {"4294967295", true},
        {"-5", false},
        {"1002.5", false},
        {"1002.0", false},
        {"1e3", false},
        {"4294967296", false},
        {"\"1002\"", false},
        {"null", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The first pair is valid, so 0 rows instead of 1 shows that a single bad id discards the
        // table.
        Catalog<std::uint32_t> items =
            parse_pet_item_table(std::string(R"({"534760001": 1002, "534760002": )") + c.value + "}");
        EXPECT_EQ(items.size(), c.ok ? 2u : 0u);

        // The value under test is the second id of the second list, so a fault inside one array
        // discards the other list as well.
        Catalog<std::vector<std::uint32_t>> summons =
            parse_summon_pet_table(std::string(R"({"2000925": [1136], "2000926": [1001, )") + c.value + "]}");
        EXPECT_EQ(summons.size(), c.ok ? 2u : 0u);
    }

    // An empty list keeps its key, so 2000927 is found with no pets, unlike an id that is not
    // listed.
    EXPECT_EQ(parse_summon_pet_table(R"({"2000925": [1136], "2000926": [1001, 1002], "2000927": []})"),
              (Catalog<std::vector<std::uint32_t>>{{2'000'925u, {1136}}, {2'000'926u, {1001, 1002}}, {2'000'927u, {}}}));
    // A summon entry must be a flat array even for a single pet, and an item entry must be a bare
    // number.
    EXPECT_TRUE(parse_summon_pet_table(R"({"2000925": 1136})").empty());
    EXPECT_TRUE(parse_summon_pet_table(R"({"2000925": [[1136]]})").empty());
    EXPECT_TRUE(parse_pet_item_table(R"({"534760001": [1002]})").empty());
}

} // namespace
} // namespace zv
