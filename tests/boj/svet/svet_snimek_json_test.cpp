/*
 * Pins the exact JSON text that serialize_world_snapshot writes into a JsonWriter, once for an
 * empty snapshot and once for a filled one. Member names, their order and the absence of spaces
 * are part of the check, so a change in the writer shows up here as a text difference.
 */
#include "boj/svet/svet_snimek_json.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(WorldSnapshotJson, EmptyAndFilledSnapshots)
{
    JsonWriter empty;
    serialize_world_snapshot({}, empty);
    // Empty lists are still written as [], so the members of the snapshot are present even when
    // there is nothing to report.
    EXPECT_EQ(empty.text(),
        R"({"eventy":[],"jadra":[],"jadra_ms":0,"oznameni":[],"odmeny":[],"bossove":[],"legie":[],"posun_serveru_ms":0,"zmeneno_ms":0})");

    SvetSnimek s;
    s.eventy = {{1001, 2, 0, 1700000000000, 1700000600000, 1700000000500}};
    s.jadra = {{2001, 1}};
    s.jadra_ms = 9;
    // The second notice leaves its optional fields empty. They must appear as null instead of
    // being left out, while its empty parameter list is written as [].
    s.oznameni = {{5, 139, "zabit", 2000001, "Drak", "Elyos", "Hrac", 1001, {"Elyos", "Hrac[1001]", "2000001"}},
                  {6, 7, "jine", {}, {}, {}, {}, {}, {}}};
    s.odmeny = {{8, 2000001, {}, {{1000000, 2, "Kamen"}, {1000001, 1, {}}}}};
    s.bossove = {{2000001, "Drak", {30, 20}, {}, {}}};
    s.legie = {{"Legie", "Uvod", "Zprava", 1, 2}, {{}, {}, "x", 3, 3}};
    s.posun_serveru_ms = -3600000;
    s.zmeneno_ms = 11;

    JsonWriter w;
    serialize_world_snapshot(s, w);
    // The adjacent raw strings join into one text without line breaks, so the split is for reading
    // alone.
    EXPECT_EQ(w.text(),
        R"({"eventy":[{"id":1001,"faze":2,"pod":0,"od_ms":1700000000000,"do_ms":1700000600000,"prijato_ms":1700000000500}],)"
        R"("jadra":[{"id":2001,"vlastnik":1}],"jadra_ms":9,)"
        R"("oznameni":[{"cas_ms":5,"sablona":139,"typ":"zabit","druh":2000001,"nazev":"Drak","frakce":"Elyos","hrac":"Hrac",)"
        R"("server":1001,"parametry":["Elyos","Hrac[1001]","2000001"]},)"
        R"({"cas_ms":6,"sablona":7,"typ":"jine","druh":null,"nazev":null,"frakce":null,"hrac":null,"server":null,"parametry":[]}],)"
        R"("odmeny":[{"cas_ms":8,"druh":2000001,"nazev":null,"predmety":[{"id":1000000,"pocet":2,"nazev":"Kamen"},)"
        R"({"id":1000001,"pocet":1,"nazev":null}]}],)"
        R"("bossove":[{"druh":2000001,"nazev":"Drak","zabit_ms":[30,20],"objevil_ms":[],"interval_ms":null}],)"
        R"("legie":[{"legie":"Legie","uvod":"Uvod","zprava":"Zprava","poprve_ms":1,"naposledy_ms":2},)"
        R"({"legie":null,"uvod":null,"zprava":"x","poprve_ms":3,"naposledy_ms":3}],"posun_serveru_ms":-3600000,"zmeneno_ms":11})");
}

} // namespace
} // namespace zv
