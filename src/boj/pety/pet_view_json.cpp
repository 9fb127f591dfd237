/*
 * Writes a PetView as one JSON object in a single pass, with keys named after the struct fields.
 * serialize_pet_view goes through the view in order and leaves each pet to write_entry, either
 * directly or through write_entries for plain lists. The order of calls is the order of output, so
 * every begin needs its end and every key must come right before its value.
 */
#include "boj/pety/pet_view_json.hpp"

namespace zv {

namespace {

void write_entry(const PetEntry& e, JsonWriter& w)
{
    w.begin_object()
        .member("id", e.id)
        .member("nazev", e.nazev)
        .member("ikona", e.ikona)
        .member("rod", e.rod)
        .member("level", e.level)
        .member("souly", e.souly)
        .member("prah", e.prah)
        .member("do_max", e.do_max)
        .end_object();
}

void write_entries(const std::vector<PetEntry>& entries, JsonWriter& w)
{
    w.begin_array();
    for (const PetEntry& e : entries)
        write_entry(e, w);
    w.end_array();
}

} // namespace

void serialize_pet_view(const PetView& v, JsonWriter& w)
{
    w.begin_object().key("obchod").begin_array();
    for (const PetShopEntry& s : v.obchod) {
        // The pet is nested under its own key, so its fields stay apart from `nakupu`.
        w.begin_object().key("pet");
        write_entry(s.pet, w);
        w.member("nakupu", s.nakupu).end_object();
    }
    w.end_array()
        .member("obchod_cislo", v.obchod_cislo)
        .member("znama", v.znama)
        .member("z_pameti", v.z_pameti)
        .member("mapa", v.mapa)
        .member("abyss", v.abyss)
        .key("okoli")
        .begin_array();
    for (const PetNearby& n : v.okoli) {
        w.begin_object().key("pet");
        write_entry(n.pet, w);
        w.member("monster", n.monster).end_object();
    }
    w.end_array().key("posledni");
    write_entries(v.posledni, w);
    w.key("chybi");
    write_entries(v.chybi, w);
    w.key("ne_max");
    write_entries(v.ne_max, w);
    w.member("mam", v.mam).member("na_max", v.na_max).member("sbirka_celkem", v.sbirka_celkem).end_object();
}

} // namespace zv
