/*
 * Holds a fight as a tree of plain values: Zaznam owns its players and an optional PvpDetail,
 * which owns enemies, kills, deaths and side rows, with skill and class rows below those. Nothing
 * points back up, so a copy is complete by itself. A std::optional keeps "no value" apart from 0
 * or empty text. The reader and the writer name the members by hand, so adding or renaming one
 * means changing both.
 */
#pragma once
// A finished fight and its part records. The part records are shared with the
// live status record, so one definition serves both.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zv {

// The defaulted == compares member by member, and a parent's comparison needs it in its parts:
// without it here, NepritelPvp, RadekPvp and HracZaznamu could no longer be compared.
struct TridaHrace {
    std::string klic;
    std::string nazev;
    std::optional<std::string> ikona;
    friend bool operator==(const TridaHrace&, const TridaHrace&) = default;
};

// Shared by six lists, five in HracZaznamu and skilly_detail in RadekPvp; a row does not say which
// list it came from.
struct SkillRadek {
    std::uint32_t id = 0;
    std::optional<std::string> nazev;
    std::optional<std::string> ikona;
    std::uint64_t poskozeni = 0;
    std::uint32_t zasahu = 0;
    double krit_pct = 0;
    double podil = 0;
    friend bool operator==(const SkillRadek&, const SkillRadek&) = default;
};

struct ZdrojLeceni {
    std::string nazev;
    std::uint64_t leceni = 0;
    friend bool operator==(const ZdrojLeceni&, const ZdrojLeceni&) = default;
};

struct PrijemceStitu {
    std::string nazev;
    std::uint64_t pohlceno = 0;
    friend bool operator==(const PrijemceStitu&, const PrijemceStitu&) = default;
};

// nazev and sablona can be missing independently, so neither alone can serve as a key.
struct UtocnikSmrti {
    std::optional<std::string> nazev;
    std::optional<std::uint32_t> sablona;
    std::uint64_t poskozeni = 0;
    std::uint32_t zasahu = 0;
    bool posledni = false;
    std::uint64_t pohlceno_stitem = 0;
    friend bool operator==(const UtocnikSmrti&, const UtocnikSmrti&) = default;
};

struct PosledniSmrt {
    std::uint64_t cas_ms = 0;
    std::uint64_t celkem = 0;
    std::uint64_t pohlceno_stitem = 0;
    std::vector<UtocnikSmrti> utocnici;
    // The id and the name are separate optionals; code that finds one cannot assume the other.
    std::optional<std::uint32_t> posledni_skill;
    std::optional<std::string> posledni_skill_nazev;
    friend bool operator==(const PosledniSmrt&, const PosledniSmrt&) = default;
};

struct Zabiti {
    std::uint64_t cas_ms = 0;
    std::string obet;
    bool obet_nase = false;
    std::optional<std::string> zabijak;
    bool zabijak_nas = false;
    friend bool operator==(const Zabiti&, const Zabiti&) = default;
};

struct NepritelPvp {
    std::string nazev;
    std::optional<TridaHrace> trida;
    std::optional<std::uint16_t> server_id;
    std::optional<std::string> legie;
    std::uint64_t poskozeni = 0;
    std::uint32_t zasahu = 0;
    std::uint64_t prijal = 0;
    // A number here and in RadekPvp, whereas PvpDetail uses the names zabiti and smrti for lists
    // of events.
    std::uint32_t zabiti = 0;
    std::uint32_t smrti = 0;
    friend bool operator==(const NepritelPvp&, const NepritelPvp&) = default;
};

struct RadekPvp {
    std::string nazev;
    bool ja = false;
    std::optional<TridaHrace> trida;
    std::optional<std::uint16_t> server_id;
    std::uint64_t poskozeni = 0;
    double dps = 0;
    double aktivni_s = 0;
    double podil = 0;
    std::uint64_t leceni = 0;
    double hps = 0;
    std::uint64_t pohlceno = 0;
    std::uint64_t stity = 0;
    std::uint64_t stity_sobe = 0;
    std::uint64_t stity_ostatnim = 0;
    double sps = 0;
    std::uint64_t dt = 0;
    std::uint64_t dt_sobe = 0;
    std::uint64_t dt_ostatnim = 0;
    std::uint32_t zasahu = 0;
    double krit_pct = 0;
    std::uint32_t zabiti = 0;
    std::uint32_t smrti = 0;
    std::vector<SkillRadek> skilly_detail;
    friend bool operator==(const RadekPvp&, const RadekPvp&) = default;
};

struct PvpDetail {
    std::uint64_t prijato = 0;
    std::vector<NepritelPvp> nepratele;
    std::vector<Zabiti> zabiti;
    std::vector<PosledniSmrt> smrti;
    std::vector<RadekPvp> strana;
    friend bool operator==(const PvpDetail&, const PvpDetail&) = default;
};

struct HracZaznamu {
    std::string nazev;
    bool ja = false;
    std::uint64_t poskozeni = 0;
    double dps = 0;
    // No value differs from 0 here, while RadekPvp has a plain double of the same name.
    std::optional<double> aktivni_s;
    std::optional<double> pct_boss;
    std::vector<SkillRadek> skilly;
    std::uint64_t leceni = 0;
    double hps = 0;
    std::vector<SkillRadek> skilly_leceni;
    std::uint64_t pohlceno = 0;
    std::vector<SkillRadek> skilly_pohlceno;
    std::uint64_t prijate_leceni = 0;
    std::vector<ZdrojLeceni> zdroje_leceni;
    std::uint64_t stity = 0;
    std::uint64_t stity_sobe = 0;
    std::uint64_t stity_ostatnim = 0;
    double sps = 0;
    std::uint64_t stity_kapacita = 0;
    std::optional<double> stity_vyuziti;
    std::vector<SkillRadek> skilly_stity;
    std::vector<PrijemceStitu> prijemci_stitu;
    std::uint64_t prijato_stitem = 0;
    std::uint64_t dt = 0;
    std::uint64_t dt_sobe = 0;
    std::uint64_t dt_ostatnim = 0;
    std::vector<SkillRadek> skilly_dt;
    std::optional<TridaHrace> trida;
    std::optional<std::uint16_t> server_id;
    friend bool operator==(const HracZaznamu&, const HracZaznamu&) = default;
};

struct Zaznam {
    // Deletion from the history file goes by this time, which is why prune_history moves later
    // twins up by 1 ms.
    std::uint64_t cas_ms = 0;
    std::string boss;
    std::uint32_t sablona = 0;
    std::optional<std::uint32_t> mapa;
    // Without a kill the history needs at least 5.0 here: 4.9 with zabit false is not kept.
    double trvani_s = 0;
    bool zabit = false;
    std::uint64_t celkem = 0;
    std::uint64_t max_hp = 0;
    std::vector<HracZaznamu> hraci;
    // keep_unsaved compares this with exactly "pvp", and any other text falls under the other cap.
    // Nothing in the struct ties it to whether the pvp member is set.
    std::string druh = "boss";
    std::optional<PvpDetail> pvp;
    friend bool operator==(const Zaznam&, const Zaznam&) = default;
};

} // namespace zv
