/*
 * Holds the plain values passed from the evaluation to the JSON writer and to the fight record.
 * compute_fight_summary fills a FightSummary, which owns its player rows, the target status and
 * the PvP part, so a finished summary no longer depends on the fight context. An empty optional
 * means the value is not known or does not apply, which differs from a real zero. All the structs
 * compare member by member, floating-point values exactly.
 */
#pragma once
// The evaluation of the live fight and of the PvP episode at one moment of
// the meter clock, as the pages see it in the status record.

#include "boj/historie/zaznam.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zv {

// Serves both the running episode and the last finished one.
struct PvpSummary {
    bool probiha = false;
    std::uint64_t zacatek_ms = 0;
    double trvani_s = 0;
    std::uint64_t celkem = 0;
    std::uint64_t prijato = 0;
    double tym_dps = 0;
    std::uint64_t tym_leceni = 0;
    std::uint64_t tym_pohlceno = 0;
    std::uint64_t tym_stity = 0;
    std::uint64_t tym_dt = 0;
    std::vector<RadekPvp> strana;
    std::vector<NepritelPvp> nepratele;
    std::vector<Zabiti> zabiti;
    std::vector<PosledniSmrt> smrti;
    friend bool operator==(const PvpSummary&, const PvpSummary&) = default;
};

// One player of the team. Shares and rates are derived when the row is built and do not follow
// later changes of the amounts.
struct PlayerRow {
    std::string nazev;
    std::optional<TridaHrace> trida;
    std::optional<std::uint16_t> server_id;
    bool ja = false;
    std::uint64_t poskozeni = 0;
    double dps = 0;
    double aktivni_s = 1.0;
    double podil = 0;
    std::uint64_t leceni = 0;
    double hps = 0;
    double podil_leceni = 0;
    std::vector<SkillRadek> skilly_leceni;
    std::uint64_t pohlceno = 0;
    std::vector<SkillRadek> skilly_pohlceno;
    std::uint64_t prijate_leceni = 0;
    std::vector<ZdrojLeceni> zdroje_leceni;
    std::uint64_t stity = 0;
    std::uint64_t stity_sobe = 0;
    std::uint64_t stity_ostatnim = 0;
    double sps = 0;
    double podil_stitu = 0;
    std::uint64_t stity_kapacita = 0;
    // Empty when no shield capacity was recorded, since there is nothing to divide by.
    std::optional<double> stity_vyuziti;
    std::vector<SkillRadek> skilly_stity;
    std::vector<PrijemceStitu> prijemci_stitu;
    std::uint64_t prijato_stitem = 0;
    std::uint64_t dt = 0;
    std::uint64_t dt_sobe = 0;
    std::uint64_t dt_ostatnim = 0;
    std::vector<SkillRadek> skilly_dt;
    double krit_pct = 0;
    std::uint32_t zasahu = 0;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> skilly; // [id, damage] of the top skills
    // Empty for dummies and for targets with no class or no known maximum HP.
    std::optional<double> pct_boss;
    std::vector<SkillRadek> skilly_detail;
    friend bool operator==(const PlayerRow&, const PlayerRow&) = default;
};

// State of the target at the moment of evaluation. After a kill hp is 0 rather than empty.
struct BossStatus {
    std::string nazev;
    std::uint32_t sablona = 0;
    std::uint64_t max_hp = 0;
    std::optional<std::uint64_t> hp;
    std::optional<double> hp_pct;
    // Seconds left at the current rate; set only while the fight runs and the target, not a dummy,
    // still has HP.
    std::optional<double> zbyva_s;
    bool zabit = false;
    std::string druh;
    friend bool operator==(const BossStatus&, const BossStatus&) = default;
};

struct FightSummary {
    bool probiha = false;
    double trvani_s = 0;
    std::optional<std::string> ja;
    std::vector<std::string> parta;
    std::optional<std::uint32_t> mapa;
    // Damage of the user and the party only; other attackers are not included.
    std::uint64_t celkem = 0;
    std::vector<PlayerRow> radky;
    std::optional<BossStatus> boss;
    double tym_dps = 0;
    double tym_hps = 0;
    std::uint64_t celkem_leceni = 0;
    std::uint64_t tym_pohlceno = 0;
    std::uint64_t tym_stity = 0;
    std::uint64_t tym_dt = 0;
    // Either "vse" or "boss", following the all-fights setting.
    std::string rezim = "boss";
    std::optional<PosledniSmrt> posledni_smrt;
    std::optional<PvpSummary> pvp;
    bool bezny_boj = false;
    std::uint32_t parta_bez_identity = 0;
    friend bool operator==(const FightSummary&, const FightSummary&) = default;
};

} // namespace zv
