/*
 * Fills one FightSummary by hand, writes it with fight_summary_json and parses the text back to
 * pin the shape of the JSON: member names, their order and the places that hold null. Parsing goes
 * into ordered_json, since the plain json type sorts its keys and would hide a wrong order.
 * keys_of then turns an object into a list of names, so a single comparison catches a missing,
 * extra, renamed or moved member.
 */
#include "boj/souboj/fight_summary_json.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace zv {
namespace {

std::vector<std::string> keys_of(const nlohmann::ordered_json& object)
{
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

TEST(FightSummaryJson, MembersInOrderWithNulls)
{
    FightSummary s;
    s.ja = "Ja";
    s.parta = {"Kamarad"};
    s.mapa = 12;
    PlayerRow row;
    row.nazev = "Ja";
    // JSON has no literal for NaN, so this rate has to come out as null and not as a bare nan,
    // which the parser would reject.
    row.dps = std::numeric_limits<double>::quiet_NaN();
    row.skilly = {{11'020'000, 400}, {11'030'000, 5}};
    row.skilly_detail = {SkillRadek{11'020'000, "Sek", std::nullopt, 400, 2, 0.5, 0.8}};
    row.zdroje_leceni = {{"Kamarad", 700}};
    row.prijemci_stitu = {{"Kamarad", 300}};
    s.radky = {row};
    s.boss = BossStatus{"Drak", 5000, 10'000'000, 7'000'000, 0.7, std::nullopt, false, "boss"};
    // An engaged but empty summary, so that pvp is written as an object whose member list can be
    // checked below.
    s.pvp = PvpSummary{};

    const std::string text = fight_summary_json(s);
    const auto json = nlohmann::ordered_json::parse(text);
    EXPECT_EQ(keys_of(json), (std::vector<std::string>{"probiha", "trvani_s", "ja", "parta", "mapa", "celkem", "radky",
                                                       "boss", "tym_dps", "tym_hps", "celkem_leceni", "tym_pohlceno",
                                                       "tym_stity", "tym_dt", "rezim", "posledni_smrt", "pvp",
                                                       "bezny_boj", "parta_bez_identity"}));
    const auto& r = json["radky"][0];
    EXPECT_EQ(keys_of(r),
              (std::vector<std::string>{"nazev", "trida", "server_id", "ja", "poskozeni", "dps", "aktivni_s", "podil",
                                        "leceni", "hps", "podil_leceni", "skilly_leceni", "pohlceno", "skilly_pohlceno",
                                        "prijate_leceni", "zdroje_leceni", "stity", "stity_sobe", "stity_ostatnim",
                                        "sps", "podil_stitu", "stity_kapacita", "stity_vyuziti", "skilly_stity",
                                        "prijemci_stitu", "prijato_stitem", "dt", "dt_sobe", "dt_ostatnim",
                                        "skilly_dt", "krit_pct", "zasahu", "skilly", "pct_boss", "skilly_detail"}));
    EXPECT_TRUE(r["dps"].is_null());
    EXPECT_TRUE(r["trida"].is_null());
    EXPECT_TRUE(r["stity_vyuziti"].is_null());
    // Each pair becomes a two-element array of skill id and amount, not an object.
    EXPECT_EQ(r["skilly"].dump(), "[[11020000,400],[11030000,5]]");
    EXPECT_EQ(r["zdroje_leceni"].dump(), R"([{"nazev":"Kamarad","leceni":700}])");
    // Same name and amount shape as zdroje_leceni, but the amount goes under pohlceno instead of
    // leceni.
    EXPECT_EQ(r["prijemci_stitu"].dump(), R"([{"nazev":"Kamarad","pohlceno":300}])");
    EXPECT_EQ(r["skilly_detail"][0]["nazev"], "Sek");
    EXPECT_EQ(keys_of(json["boss"]),
              (std::vector<std::string>{"nazev", "sablona", "max_hp", "hp", "hp_pct", "zbyva_s", "zabit", "druh"}));
    EXPECT_TRUE(json["boss"]["zbyva_s"].is_null());
    EXPECT_EQ(keys_of(json["pvp"]),
              (std::vector<std::string>{"probiha", "zacatek_ms", "trvani_s", "celkem", "prijato", "tym_dps",
                                        "tym_leceni", "tym_pohlceno", "tym_stity", "tym_dt", "strana", "nepratele",
                                        "zabiti", "smrti"}));
    // None of the strings set above contains a space, so a space found here could come only from
    // formatting between tokens.
    EXPECT_EQ(text.find(' '), std::string::npos);
}

} // namespace
} // namespace zv
