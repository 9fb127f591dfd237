/*
 * Checks the JSON text of a MenyStav: rows keep their given order, and the largest 64-bit count is
 * written with all its digits, which a detour through double would lose.
 */
#include "boj/meny/meny_stav_json.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(CurrencyStateJson, WritesRowsInOrder)
{
    MenyStav m{true, {{"odyle", "Odyle", "/ikony-men/a.webp", 18446744073709551615ull, false}, {"shugo", "Shugo", "/ikony-men/b.webp", 0, true}}};
    JsonWriter w;
    serialize_currency_state(m, w);
    EXPECT_EQ(w.text(),
        R"({"znamo":true,"polozky":[{"klic":"odyle","nazev":"Odyle","ikona":"/ikony-men/a.webp","pocet":18446744073709551615,"volitelne":false},)"
        R"({"klic":"shugo","nazev":"Shugo","ikona":"/ikony-men/b.webp","pocet":0,"volitelne":true}]})");
}

} // namespace
} // namespace zv
