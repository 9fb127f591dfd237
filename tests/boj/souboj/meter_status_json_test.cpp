/*
 * Serializes one filled MeterStatus and compares the whole text byte for byte, so a change in a
 * name, the order, an escape or a number format fails, then has a separate parser confirm that the
 * text is valid JSON.
 */
#include "boj/souboj/meter_status_json.hpp"

#include <cmath>
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>
#include <limits>

namespace zv {
namespace {

TEST(MeterStatusJson, WritesEveryMemberInOrder)
{
    MeterStatus s;
    s.bezi = true;
    s.npcap = true;
    s.zdroj = "vlastni";
    s.adapteru = 3;
    s.spojeni = "10.0.0.2:50000 \xE2\x86\x92 1.2.3.4:7777";
    // The largest 64-bit value, which would lose its last digits if it were written through a
    // double.
    s.paketu = 18446744073709551615ull;
    s.ramcu = 12;
    s.zahozeno = 1;
    s.nahravat = true;
    s.nahravka = "C:\\rec\\boj-1.pcap";
    s.nahravka_mb = 1.5;
    s.slozka_nahravek = "C:\\rec";
    s.nahravky_mb = std::numeric_limits<double>::quiet_NaN();
    s.funkce = Funkce{true, false, true, false};
    s.souboj = FightSummary{};
    s.souboj->probiha = true;
    s.postava = "Jm\"eno";
    s.server = 1001;
    s.mapa = 4294967295u;
    // Widened to double, 0.1f would print as 0.10000000149011612; the expected 0.1 requires the
    // shortest form for a float. Infinity becomes null, like the NaN above.
    s.poloha = Poloha{0.1f, -2.5f, std::numeric_limits<float>::infinity(), 77};

    JsonWriter w;
    serialize_meter_status(s, w);
    // The piece with the arrow is an ordinary literal because raw strings don't interpret \x
    // escapes. Its UTF-8 bytes must pass through unescaped.
    EXPECT_EQ(w.text(),
        R"({"bezi":true,"npcap":true,"zdroj":"vlastni","spravce":false,"chyba":null,"adapteru":3,)"
        "\"spojeni\":\"10.0.0.2:50000 \xE2\x86\x92 1.2.3.4:7777\","
        R"("paketu":18446744073709551615,"ramcu":12,"zahozeno":1,"nahravat":true,)"
        R"("nahravka":"C:\\rec\\boj-1.pcap","nahravka_mb":1.5,"slozka_nahravek":"C:\\rec","nahravky_mb":null,)"
        R"("funkce":{"dps":true,"pety":false,"buffy":true,"vybava":false},"souboj":{"probiha":true,"trvani_s":0.0,"ja":null,"parta":[],"mapa":null,)"
        R"("celkem":0,"radky":[],"boss":null,"tym_dps":0.0,"tym_hps":0.0,"celkem_leceni":0,"tym_pohlceno":0,)"
        R"("tym_stity":0,"tym_dt":0,"rezim":"boss","posledni_smrt":null,"pvp":null,"bezny_boj":false,)"
        R"("parta_bez_identity":0},)"
        R"("postava":"Jm\"eno","server":1001,"mapa":4294967295,"poloha":{"x":0.1,"y":-2.5,"z":null,"cas_ms":77}})");
    EXPECT_TRUE(nlohmann::json::accept(w.text()));
}

} // namespace
} // namespace zv
