/*
 * Turns the buff rows into one JSON object through the caller's writer, keeping their order, with
 * no sorting or merging here.
 */
#include "boj/buffy/buff_view_json.hpp"

namespace zv {

void serialize_buff_view(const BuffView& rows, JsonWriter& w)
{
    // Opened outside the loop, so an empty view still gives {"buffy":[]}.
    w.begin_object().key("buffy").begin_array();
    for (const BuffViewRow& r : rows) {
        w.begin_object()
            .member("id", r.id)
            .member("klic", r.klic)
            .member("nazev", r.nazev)
            .member("ikona", r.ikona)
            .member("druh", r.druh)
            .member("skupina", r.skupina)
            .member("zbyva_ms", r.zbyva_ms)
            .member("konec_ms", r.konec_ms)
            .member("trvani_ms", r.trvani_ms)
            .member("vlastni", r.vlastni)
            .member("odhad", r.odhad)
            .member("pasivni", r.pasivni)
            .end_object();
    }
    // Closes in reverse order of opening; the text stays in the writer.
    w.end_array().end_object();
}

} // namespace zv
