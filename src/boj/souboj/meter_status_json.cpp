/*
 * Writes the status record as one JSON object through the caller's JsonWriter. Where a value is
 * nested, its key is written first and the next call on the same writer supplies the value, so the
 * order of calls is the order of the output. A missing fight or position becomes null instead of
 * dropping its key, which keeps the key set the same for each status.
 */
#include "boj/souboj/meter_status_json.hpp"

#include "boj/souboj/fight_summary_json.hpp"

namespace zv {

void serialize_funkce(const Funkce& f, JsonWriter& w)
{
    w.begin_object()
        .member("dps", f.dps)
        .member("pety", f.pety)
        .member("buffy", f.buffy)
        .member("vybava", f.vybava)
        .end_object();
}

void serialize_meter_status(const MeterStatus& s, JsonWriter& w)
{
    w.begin_object()
        .member("bezi", s.bezi)
        .member("npcap", s.npcap)
        .member("zdroj", s.zdroj)
        .member("spravce", s.spravce)
        .member("chyba", s.chyba)
        .member("adapteru", s.adapteru)
        .member("spojeni", s.spojeni)
        .member("paketu", s.paketu)
        .member("ramcu", s.ramcu)
        .member("zahozeno", s.zahozeno)
        .member("nahravat", s.nahravat)
        .member("nahravka", s.nahravka)
        .member("nahravka_mb", s.nahravka_mb)
        .member("slozka_nahravek", s.slozka_nahravek)
        .member("nahravky_mb", s.nahravky_mb);
    w.key("funkce");
    serialize_funkce(s.funkce, w);
    w.key("souboj");
    // Exactly one value has to follow the key, so the empty case writes null.
    if (s.souboj)
        serialize_fight_summary(w, *s.souboj);
    else
        w.null();
    w.member("postava", s.postava).member("server", s.server).member("mapa", s.mapa);
    w.key("poloha");
    if (s.poloha) {
        w.begin_object()
            .member("x", s.poloha->x)
            .member("y", s.poloha->y)
            .member("z", s.poloha->z)
            .member("cas_ms", s.poloha->cas_ms)
            .end_object();
    } else {
        w.null();
    }
    w.end_object();
}

} // namespace zv
