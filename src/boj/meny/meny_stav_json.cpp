/*
 * Writes the view into the caller's JSON writer as one object, the known flag first and then the
 * rows in their existing order, including those with a count of zero.
 */
#include "boj/meny/meny_stav_json.hpp"

namespace zv {

void serialize_currency_state(const MenyStav& m, JsonWriter& w)
{
    w.begin_object().member("znamo", m.znamo).key("polozky").begin_array();
    for (const CurrencyRow& r : m.polozky) {
        w.begin_object()
            .member("klic", r.klic)
            .member("nazev", r.nazev)
            .member("ikona", r.ikona)
            .member("pocet", r.pocet)
            .member("volitelne", r.volitelne)
            .end_object();
    }
    w.end_array().end_object();
}

} // namespace zv
