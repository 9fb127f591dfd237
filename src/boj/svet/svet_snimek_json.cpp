/*
 * Writes a world snapshot as one JSON object, list by list, through a JsonWriter supplied by the
 * caller. Lists go out in the order they have in memory, and nothing is sorted, filtered or
 * capped. The member names have to match the tables in svet_cteni.cpp, which read the same text
 * back.
 */
#include "boj/svet/svet_snimek_json.hpp"

namespace zv {

namespace {

// An empty list still gives an empty array, which matters for the kill times because the reader
// requires that member.
template <typename T>
void write_numbers(const std::vector<T>& values, JsonWriter& w)
{
    w.begin_array();
    for (const T& v : values)
        w.value(v);
    w.end_array();
}

} // namespace

// Begin and end calls must stay paired along the chain, across the loops between them. Renaming a
// member here alone breaks reading: a required one such as "zprava" fails the whole text, while an
// optional one such as "legie" is skipped as unknown and its data is lost.
void serialize_world_snapshot(const SvetSnimek& s, JsonWriter& w)
{
    w.begin_object().key("eventy").begin_array();
    for (const AbyssEvent& e : s.eventy) {
        w.begin_object()
            .member("id", e.id)
            .member("faze", e.faze)
            .member("pod", e.pod)
            .member("od_ms", e.od_ms)
            .member("do_ms", e.do_ms)
            .member("prijato_ms", e.prijato_ms)
            .end_object();
    }
    w.end_array().key("jadra").begin_array();
    for (const Jadro& j : s.jadra)
        w.begin_object().member("id", j.id).member("vlastnik", j.vlastnik).end_object();
    w.end_array().member("jadra_ms", s.jadra_ms).key("oznameni").begin_array();
    for (const Oznameni& o : s.oznameni) {
        w.begin_object()
            .member("cas_ms", o.cas_ms)
            .member("sablona", o.sablona)
            .member("typ", o.typ)
            .member("druh", o.druh)
            .member("nazev", o.nazev)
            .member("frakce", o.frakce)
            .member("hrac", o.hrac)
            .member("server", o.server)
            .key("parametry")
            .begin_array();
        for (const std::string& p : o.parametry)
            w.value(p);
        w.end_array().end_object();
    }
    w.end_array().key("odmeny").begin_array();
    for (const Odmena& o : s.odmeny) {
        w.begin_object()
            .member("cas_ms", o.cas_ms)
            .member("druh", o.druh)
            .member("nazev", o.nazev)
            .key("predmety")
            .begin_array();
        for (const PolozkaOdmeny& p : o.predmety)
            w.begin_object().member("id", p.id).member("pocet", p.pocet).member("nazev", p.nazev).end_object();
        w.end_array().end_object();
    }
    w.end_array().key("bossove").begin_array();
    // The latest-first order of bosses and of their times is kept, and the reader depends on that
    // when it cuts the time lists.
    for (const BossPozorovani& b : s.bossove) {
        w.begin_object().member("druh", b.druh).member("nazev", b.nazev).key("zabit_ms");
        write_numbers(b.zabit_ms, w);
        w.key("objevil_ms");
        write_numbers(b.objevil_ms, w);
        w.member("interval_ms", b.interval_ms).end_object();
    }
    w.end_array().key("legie").begin_array();
    for (const ZpravaLegie& l : s.legie) {
        w.begin_object()
            .member("legie", l.legie)
            .member("uvod", l.uvod)
            .member("zprava", l.zprava)
            .member("poprve_ms", l.poprve_ms)
            .member("naposledy_ms", l.naposledy_ms)
            .end_object();
    }
    w.end_array()
        .member("posun_serveru_ms", s.posun_serveru_ms)
        .member("zmeneno_ms", s.zmeneno_ms)
        .end_object();
}

} // namespace zv
