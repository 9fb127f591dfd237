/*
 * Compares the JSON written for an equipment view with an exact string, so key order and the
 * handling of absent values are both fixed, and then checks the text of each change kind.
 */
#include "boj/vybava/equipment_view_json.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(EquipmentViewJson, WritesItemsChangesAndKindTexts)
{
    // The second stat has no name, which must come out as null and not as an empty string.
    EquipmentItemView sword{1, 100000123, 17, 15, 2, {{5, "Utok", "+12"}, {9, {}, "3%"}}};
    EquipmentView v;
    v.postava = "Ty";
    v.sloty = {sword};
    // The removal has no piece afterwards, so its "na" is written as null.
    v.zmeny = {{2, 1, EquipmentChangeKind::Vylepseno, sword, sword}, {1, 3, EquipmentChangeKind::Sundano, EquipmentItemView{3, 1000000, 0, 0, 0, {}}, {}}};
    v.cislo = 2;

    JsonWriter w;
    serialize_equipment_view(v, w);
    const std::string s = R"({"slot":1,"predmet":100000123,"uroven":17,"vylepseni":15,"prekroceni":2,)"
                          R"("soulbind":[{"kod":5,"nazev":"Utok","hodnota":"+12"},{"kod":9,"nazev":null,"hodnota":"3%"}]})";
    EXPECT_EQ(w.text(),
        R"({"postava":"Ty","server":null,"sloty":[)" + s + R"(],"zmeny":[{"cislo":2,"slot":1,"druh":"vylepseno","z":)" + s
            + R"(,"na":)" + s + R"(},{"cislo":1,"slot":3,"druh":"sundano","z":{"slot":3,"predmet":1000000,"uroven":0,)"
            R"("vylepseni":0,"prekroceni":0,"soulbind":[]},"na":null}],"cislo":2})");

    const char* kinds[] = {"vymena", "nasazeno", "sundano", "vylepseno", "snizeno", "nevyslo", "soulbind"};
    // Casting 0 to 6 ties each text to the enum's numeric order, so reordering the enumerators
    // fails here.
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(equipment_change_kind_text(static_cast<EquipmentChangeKind>(k)), kinds[k]);
}

} // namespace
} // namespace zv
