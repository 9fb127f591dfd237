/*
 * Writes a fight as JSON straight into the caller's JsonWriter, without building a tree first.
 * serialize_history_record and serialize_last_death write a whole object, while the other
 * serialize functions write a key with its value and so need an object already open. Lists go
 * through write_array_member, which calls a row writer for each item. Keys and their order match
 * the tables in zaznam_cteni.cpp, so a key renamed on one side alone breaks reading back.
 */
#include "boj/historie/zaznam_zapis.hpp"

namespace zv {

namespace {

// nazev and ikona are written even without a value, as null, so each row has the same seven keys.
void write_skill_row(JsonWriter& w, const SkillRadek& s)
{
    w.begin_object()
        .member("id", s.id)
        .member("nazev", s.nazev)
        .member("ikona", s.ikona)
        .member("poskozeni", s.poskozeni)
        .member("zasahu", s.zasahu)
        .member("krit_pct", s.krit_pct)
        .member("podil", s.podil)
        .end_object();
}

void write_attacker(JsonWriter& w, const UtocnikSmrti& a)
{
    w.begin_object()
        .member("nazev", a.nazev)
        .member("sablona", a.sablona)
        .member("poskozeni", a.poskozeni)
        .member("zasahu", a.zasahu)
        .member("posledni", a.posledni)
        .member("pohlceno_stitem", a.pohlceno_stitem)
        .end_object();
}

void write_kill(JsonWriter& w, const Zabiti& k)
{
    w.begin_object()
        .member("cas_ms", k.cas_ms)
        .member("obet", k.obet)
        .member("obet_nase", k.obet_nase)
        .member("zabijak", k.zabijak)
        .member("zabijak_nas", k.zabijak_nas)
        .end_object();
}

// The chain stops after nazev because serialize_player_class writes its own key and value to the
// same writer; the next chain goes on inside the object that is still open.
void write_enemy(JsonWriter& w, const NepritelPvp& e)
{
    w.begin_object().member("nazev", e.nazev);
    serialize_player_class(w, e.trida);
    w.member("server_id", e.server_id)
        .member("legie", e.legie)
        .member("poskozeni", e.poskozeni)
        .member("zasahu", e.zasahu)
        .member("prijal", e.prijal)
        .member("zabiti", e.zabiti)
        .member("smrti", e.smrti)
        .end_object();
}

void write_side_row(JsonWriter& w, const RadekPvp& r)
{
    w.begin_object().member("nazev", r.nazev).member("ja", r.ja);
    serialize_player_class(w, r.trida);
    w.member("server_id", r.server_id)
        .member("poskozeni", r.poskozeni)
        .member("dps", r.dps)
        .member("aktivni_s", r.aktivni_s)
        .member("podil", r.podil)
        .member("leceni", r.leceni)
        .member("hps", r.hps)
        .member("pohlceno", r.pohlceno)
        .member("stity", r.stity)
        .member("stity_sobe", r.stity_sobe)
        .member("stity_ostatnim", r.stity_ostatnim)
        .member("sps", r.sps)
        .member("dt", r.dt)
        .member("dt_sobe", r.dt_sobe)
        .member("dt_ostatnim", r.dt_ostatnim)
        .member("zasahu", r.zasahu)
        .member("krit_pct", r.krit_pct)
        .member("zabiti", r.zabiti)
        .member("smrti", r.smrti);
    // Has to come before end_object, since it adds a key to this row rather than a value of its
    // own.
    serialize_skill_rows(w, "skilly_detail", r.skilly_detail);
    w.end_object();
}

// Chained members alternate with helper calls so that the lists keep their place among the totals,
// such as skilly_leceni right after leceni and hps. The helpers leave the player's object open,
// and only the last line closes it.
void write_player(JsonWriter& w, const HracZaznamu& h)
{
    w.begin_object()
        .member("nazev", h.nazev)
        .member("ja", h.ja)
        .member("poskozeni", h.poskozeni)
        .member("dps", h.dps)
        .member("aktivni_s", h.aktivni_s)
        .member("pct_boss", h.pct_boss);
    serialize_skill_rows(w, "skilly", h.skilly);
    w.member("leceni", h.leceni).member("hps", h.hps);
    serialize_skill_rows(w, "skilly_leceni", h.skilly_leceni);
    w.member("pohlceno", h.pohlceno);
    serialize_skill_rows(w, "skilly_pohlceno", h.skilly_pohlceno);
    w.member("prijate_leceni", h.prijate_leceni);
    serialize_heal_sources(w, h.zdroje_leceni);
    w.member("stity", h.stity)
        .member("stity_sobe", h.stity_sobe)
        .member("stity_ostatnim", h.stity_ostatnim)
        .member("sps", h.sps)
        .member("stity_kapacita", h.stity_kapacita)
        .member("stity_vyuziti", h.stity_vyuziti);
    serialize_skill_rows(w, "skilly_stity", h.skilly_stity);
    serialize_shield_recipients(w, h.prijemci_stitu);
    w.member("prijato_stitem", h.prijato_stitem)
        .member("dt", h.dt)
        .member("dt_sobe", h.dt_sobe)
        .member("dt_ostatnim", h.dt_ostatnim);
    serialize_skill_rows(w, "skilly_dt", h.skilly_dt);
    serialize_player_class(w, h.trida);
    w.member("server_id", h.server_id).end_object();
}

// T has to be named at the call: a std::vector converts to a span, but T cannot be deduced through
// that conversion. An empty list still gives its key, with an empty array. The span only views the
// items, so they must stay unchanged until the call returns.
template <typename T, typename F>
void write_array_member(JsonWriter& w, std::string_view key, std::span<const T> items, F write_one)
{
    w.key(key).begin_array();
    for (const auto& item : items)
        write_one(w, item);
    w.end_array();
}

} // namespace

// A record without a PvP part ends with druh. The check on pvp is needed because
// serialize_pvp_detail by itself would write the key with null.
void serialize_history_record(JsonWriter& w, const Zaznam& r)
{
    w.begin_object()
        .member("cas_ms", r.cas_ms)
        .member("boss", r.boss)
        .member("sablona", r.sablona)
        .member("mapa", r.mapa)
        .member("trvani_s", r.trvani_s)
        .member("zabit", r.zabit)
        .member("celkem", r.celkem)
        .member("max_hp", r.max_hp);
    serialize_history_players(w, r.hraci);
    w.member("druh", r.druh);
    // The one member that is left out rather than written as null.
    if (r.pvp)
        serialize_pvp_detail(w, r.pvp);
    w.end_object();
}

// Writes a bare object with no key, which is the form write_array_member expects of a row writer,
// so serialize_death_list passes this function on directly.
void serialize_last_death(JsonWriter& w, const PosledniSmrt& d)
{
    w.begin_object()
        .member("cas_ms", d.cas_ms)
        .member("celkem", d.celkem)
        .member("pohlceno_stitem", d.pohlceno_stitem);
    write_array_member<UtocnikSmrti>(w, "utocnici", d.utocnici, write_attacker);
    w.member("posledni_skill", d.posledni_skill).member("posledni_skill_nazev", d.posledni_skill_nazev).end_object();
}

void serialize_history_players(JsonWriter& w, std::span<const HracZaznamu> rows)
{
    write_array_member<HracZaznamu>(w, "hraci", rows, write_player);
}

void serialize_pvp_detail(JsonWriter& w, const std::optional<PvpDetail>& detail)
{
    w.key("pvp");
    // The key is already written at this point, so a value must follow; returning without the null
    // would leave a key with nothing behind it.
    if (!detail) {
        w.null();
        return;
    }
    w.begin_object().member("prijato", detail->prijato);
    serialize_pvp_enemy_rows(w, detail->nepratele);
    serialize_kill_list(w, detail->zabiti);
    serialize_death_list(w, detail->smrti);
    serialize_pvp_side_rows(w, detail->strana);
    w.end_object();
}

void serialize_pvp_enemy_rows(JsonWriter& w, std::span<const NepritelPvp> rows)
{
    write_array_member<NepritelPvp>(w, "nepratele", rows, write_enemy);
}

// zabiti is an array here but a number in the enemy and side rows; the same goes for smrti in
// serialize_death_list.
void serialize_kill_list(JsonWriter& w, std::span<const Zabiti> kills)
{
    write_array_member<Zabiti>(w, "zabiti", kills, write_kill);
}

void serialize_death_list(JsonWriter& w, std::span<const PosledniSmrt> deaths)
{
    write_array_member<PosledniSmrt>(w, "smrti", deaths, serialize_last_death);
}

void serialize_pvp_side_rows(JsonWriter& w, std::span<const RadekPvp> rows)
{
    write_array_member<RadekPvp>(w, "strana", rows, write_side_row);
}

// Shared by enemies, side rows and players. A missing class gives null for the whole of trida,
// while a class without an icon gives an object whose ikona is null.
void serialize_player_class(JsonWriter& w, const std::optional<TridaHrace>& trida)
{
    w.key("trida");
    if (!trida) {
        w.null();
        return;
    }
    w.begin_object().member("klic", trida->klic).member("nazev", trida->nazev).member("ikona", trida->ikona).end_object();
}

// Takes the key as a parameter, unlike the other list writers, because a player has five skill
// lists under different keys.
void serialize_skill_rows(JsonWriter& w, std::string_view key, std::span<const SkillRadek> rows)
{
    write_array_member<SkillRadek>(w, key, rows, write_skill_row);
}

void serialize_heal_sources(JsonWriter& w, std::span<const ZdrojLeceni> rows)
{
    // The lambda's w hides the outer one, but both are the same writer, as write_array_member
    // hands it on.
    write_array_member<ZdrojLeceni>(w, "zdroje_leceni", rows, [](JsonWriter& w, const ZdrojLeceni& z) {
        w.begin_object().member("nazev", z.nazev).member("leceni", z.leceni).end_object();
    });
}

// The pohlceno written here sits inside a recipient's object, so it does not clash with the
// player's own pohlceno one level up.
void serialize_shield_recipients(JsonWriter& w, std::span<const PrijemceStitu> rows)
{
    write_array_member<PrijemceStitu>(w, "prijemci_stitu", rows, [](JsonWriter& w, const PrijemceStitu& p) {
        w.begin_object().member("nazev", p.nazev).member("pohlceno", p.pohlceno).end_object();
    });
}

} // namespace zv
