/*
 * Writes the summary structs as JSON through a streaming writer, so the order of the calls is the
 * order of the members in the text. fight_summary_json creates the writer and hands it down
 * through the summary to the rows, the target and the PvP part. Each function writes one whole
 * object and closes what it opened. Where such an object is a named member, the caller must write
 * the key first.
 */
#include "boj/souboj/fight_summary_json.hpp"

#include "boj/historie/zaznam_zapis.hpp"

namespace zv {
namespace {

// Writes one element of the `radky` array, so it needs no key. Helpers called without a key
// argument, such as serialize_player_class, have to bring their own member names and can only run
// while the row's object is open.
void write_player_row(JsonWriter& w, const PlayerRow& r)
{
    w.begin_object().member("nazev", r.nazev);
    serialize_player_class(w, r.trida);
    w.member("server_id", r.server_id)
        .member("ja", r.ja)
        .member("poskozeni", r.poskozeni)
        .member("dps", r.dps)
        .member("aktivni_s", r.aktivni_s)
        .member("podil", r.podil)
        .member("leceni", r.leceni)
        .member("hps", r.hps)
        .member("podil_leceni", r.podil_leceni);
    serialize_skill_rows(w, "skilly_leceni", r.skilly_leceni);
    w.member("pohlceno", r.pohlceno);
    serialize_skill_rows(w, "skilly_pohlceno", r.skilly_pohlceno);
    w.member("prijate_leceni", r.prijate_leceni);
    serialize_heal_sources(w, r.zdroje_leceni);
    w.member("stity", r.stity)
        .member("stity_sobe", r.stity_sobe)
        .member("stity_ostatnim", r.stity_ostatnim)
        .member("sps", r.sps)
        .member("podil_stitu", r.podil_stitu)
        .member("stity_kapacita", r.stity_kapacita)
        .member("stity_vyuziti", r.stity_vyuziti);
    serialize_skill_rows(w, "skilly_stity", r.skilly_stity);
    serialize_shield_recipients(w, r.prijemci_stitu);
    w.member("prijato_stitem", r.prijato_stitem)
        .member("dt", r.dt)
        .member("dt_sobe", r.dt_sobe)
        .member("dt_ostatnim", r.dt_ostatnim);
    serialize_skill_rows(w, "skilly_dt", r.skilly_dt);
    w.member("krit_pct", r.krit_pct).member("zasahu", r.zasahu);
    // Each top skill becomes a pair in an array, not an object: id 17 with 5000 damage is written
    // as [17,5000]. The position carries the meaning, so the two values must not be swapped.
    w.key("skilly").begin_array();
    for (const auto& [id, damage] : r.skilly)
        w.begin_array().value(id).value(damage).end_array();
    w.end_array();
    w.member("pct_boss", r.pct_boss);
    serialize_skill_rows(w, "skilly_detail", r.skilly_detail);
    w.end_object();
}

// Writes a bare object as the value of a key already written; calling it without that key would
// break the enclosing object.
void write_boss(JsonWriter& w, const BossStatus& b)
{
    w.begin_object()
        .member("nazev", b.nazev)
        .member("sablona", b.sablona)
        .member("max_hp", b.max_hp)
        .member("hp", b.hp)
        .member("hp_pct", b.hp_pct)
        .member("zbyva_s", b.zbyva_s)
        .member("zabit", b.zabit)
        .member("druh", b.druh)
        .end_object();
}

} // namespace

// Usable on its own or nested, because it writes only the object and leaves the key to the caller.
// The four lists come last and are written even when empty-handed helpers receive no entries.
void serialize_pvp_summary(JsonWriter& w, const PvpSummary& s)
{
    w.begin_object()
        .member("probiha", s.probiha)
        .member("zacatek_ms", s.zacatek_ms)
        .member("trvani_s", s.trvani_s)
        .member("celkem", s.celkem)
        .member("prijato", s.prijato)
        .member("tym_dps", s.tym_dps)
        .member("tym_leceni", s.tym_leceni)
        .member("tym_pohlceno", s.tym_pohlceno)
        .member("tym_stity", s.tym_stity)
        .member("tym_dt", s.tym_dt);
    serialize_pvp_side_rows(w, s.strana);
    serialize_pvp_enemy_rows(w, s.nepratele);
    serialize_kill_list(w, s.zabiti);
    serialize_death_list(w, s.smrti);
    w.end_object();
}

// Member names are repeated here by hand, so a field added to the struct appears in the text only
// once it is added here too.
void serialize_fight_summary(JsonWriter& w, const FightSummary& s)
{
    w.begin_object()
        .member("probiha", s.probiha)
        .member("trvani_s", s.trvani_s)
        .member("ja", s.ja);
    // Opened and closed whatever the party holds, so a user without a party gets an empty array
    // and not null.
    w.key("parta").begin_array();
    for (const auto& name : s.parta)
        w.value(name);
    w.end_array();
    w.member("mapa", s.mapa).member("celkem", s.celkem);
    w.key("radky").begin_array();
    for (const auto& row : s.radky)
        write_player_row(w, row);
    w.end_array();
    // The key is written before the test, so both branches must write exactly one value. This
    // keeps the member present, as null, when there is no target; the last death and the PvP part
    // below work the same way.
    w.key("boss");
    if (s.boss)
        write_boss(w, *s.boss);
    else
        w.null();
    w.member("tym_dps", s.tym_dps)
        .member("tym_hps", s.tym_hps)
        .member("celkem_leceni", s.celkem_leceni)
        .member("tym_pohlceno", s.tym_pohlceno)
        .member("tym_stity", s.tym_stity)
        .member("tym_dt", s.tym_dt)
        .member("rezim", s.rezim);
    w.key("posledni_smrt");
    if (s.posledni_smrt)
        serialize_last_death(w, *s.posledni_smrt);
    else
        w.null();
    w.key("pvp");
    if (s.pvp)
        serialize_pvp_summary(w, *s.pvp);
    else
        w.null();
    w.member("bezny_boj", s.bezny_boj).member("parta_bez_identity", s.parta_bez_identity);
    w.end_object();
}

// Uses a fresh writer for each call, so nothing carries over between summaries. The text is taken
// only after the outer object has been closed.
std::string fight_summary_json(const FightSummary& summary)
{
    JsonWriter w;
    serialize_fight_summary(w, summary);
    return w.take();
}

} // namespace zv
