/*
 * Pins the exact JSON text of the buff view, so a change in key order, key names or null handling
 * fails the test: no rows still give an empty array.
 */
#include "boj/buffy/buff_view_json.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(BuffViewJson, EmptyAndFilledViews)
{
    JsonWriter empty;
    serialize_buff_view({}, empty);
    EXPECT_EQ(empty.text(), R"({"buffy":[]})");

    // The numeric 100 comes out as "id", although it sits behind the texts in the initializer, and
    // the empty optional as "druh":null.
    BuffViewRow row{"b:100", "Sila", "/ikony-buffu/s.webp", {}, "lektvar", 500, 10500, 60000, 100, true, false, true};
    JsonWriter w;
    serialize_buff_view({row}, w);
    EXPECT_EQ(w.text(),
        R"({"buffy":[{"id":100,"klic":"b:100","nazev":"Sila","ikona":"/ikony-buffu/s.webp","druh":null,)"
        R"("skupina":"lektvar","zbyva_ms":500,"konec_ms":10500,"trvani_ms":60000,"vlastni":true,"odhad":false,"pasivni":true}]})");
}

} // namespace
} // namespace zv
