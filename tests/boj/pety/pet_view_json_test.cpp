/*
 * Fills one PetView by hand, serializes it and compares the whole JSON text, so a change in key
 * order, in the form of a null or in a default value shows up as a mismatch.
 */
#include "boj/pety/pet_view_json.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(PetViewJson, WritesEntriesWithNullsAndAllLists)
{
    PetEntry known{12, "Kocka", "/ikony-petu/k.webp", "sel", 2, 7, 75, 100};
    // The empty braces leave optionals unset, which must come out as null, while the plain number
    // beside them is written as 0.
    PetEntry bare{5, {}, {}, {}, {}, 0, {}, {}};
    PetView v;
    v.obchod = {{known, 3}, {bare, {}}};
    v.obchod_cislo = 4;
    v.znama = true;
    v.mapa = 20;
    v.abyss = true;
    v.okoli = {{bare, 2}};
    v.posledni = {known};
    v.ne_max = {known, bare};
    v.mam = 1;
    v.sbirka_celkem = 200;

    JsonWriter w;
    serialize_pet_view(v, w);
    const std::string k = R"({"id":12,"nazev":"Kocka","ikona":"/ikony-petu/k.webp","rod":"sel","level":2,"souly":7,"prah":75,"do_max":100})";
    const std::string b = R"({"id":5,"nazev":null,"ikona":null,"rod":null,"level":null,"souly":0,"prah":null,"do_max":null})";
    EXPECT_EQ(w.text(),
        R"({"obchod":[{"pet":)" + k + R"(,"nakupu":3},{"pet":)" + b + R"(,"nakupu":null}],"obchod_cislo":4,)"
        R"("znama":true,"z_pameti":false,"mapa":20,"abyss":true,"okoli":[{"pet":)" + b + R"(,"monster":2}],)"
        R"("posledni":[)" + k + R"(],"chybi":[],"ne_max":[)" + k + "," + b + R"(],"mam":1,"na_max":0,"sbirka_celkem":200})");
}

} // namespace
} // namespace zv
