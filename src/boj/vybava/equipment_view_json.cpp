/*
 * Writes an equipment view as one JSON object through the caller's writer. Worn pieces and both
 * sides of a change go through write_item, so a piece has the same shape everywhere. The order of
 * the calls is the structure of the output: each key must be followed by its value and each begin
 * by its end.
 */
#include "boj/vybava/equipment_view_json.hpp"

namespace zv {

namespace {

void write_item(const EquipmentItemView& i, JsonWriter& w)
{
    w.begin_object()
        .member("slot", i.slot)
        .member("predmet", i.predmet)
        .member("uroven", i.uroven)
        .member("vylepseni", i.vylepseni)
        .member("prekroceni", i.prekroceni)
        .key("soulbind")
        .begin_array();
    for (const SoulbindRow& s : i.soulbind)
        w.begin_object().member("kod", s.kod).member("nazev", s.nazev).member("hodnota", s.hodnota).end_object();
    w.end_array().end_object();
}

// The caller has already written the key, so a missing side must still produce a value. A Sundano
// change from the tracker, for example, has null under "na".
void write_optional_item(const std::optional<EquipmentItemView>& i, JsonWriter& w)
{
    if (i)
        write_item(*i, w);
    else
        w.null();
}

} // namespace

std::string_view equipment_change_kind_text(EquipmentChangeKind kind)
{
    switch (kind) {
    case EquipmentChangeKind::Vymena: return "vymena";
    case EquipmentChangeKind::Nasazeno: return "nasazeno";
    case EquipmentChangeKind::Sundano: return "sundano";
    case EquipmentChangeKind::Vylepseno: return "vylepseno";
    case EquipmentChangeKind::Snizeno: return "snizeno";
    case EquipmentChangeKind::Nevyslo: return "nevyslo";
    case EquipmentChangeKind::Soulbind: return "soulbind";
    }
    // Reached only by a value outside the enumerators, which is written like Vymena.
    return "vymena";
}

void serialize_equipment_view(const EquipmentView& v, JsonWriter& w)
{
    w.begin_object().member("postava", v.postava).member("server", v.server).key("sloty").begin_array();
    for (const EquipmentItemView& i : v.sloty)
        write_item(i, w);
    w.end_array().key("zmeny").begin_array();
    for (const EquipmentChange& c : v.zmeny) {
        w.begin_object()
            .member("cislo", c.cislo)
            .member("slot", c.slot)
            .member("druh", equipment_change_kind_text(c.druh))
            .key("z");
        write_optional_item(c.z, w);
        w.key("na");
        write_optional_item(c.na, w);
        w.end_object();
    }
    w.end_array().member("cislo", v.cislo).end_object();
}

} // namespace zv
