/*
 * Checks how a fight record becomes JSON text and how it is read back. The helpers write() and
 * read() join the serializer, the JSON tree parser and the record reader, so the tests work on
 * plain text. Writing has one fixed form, while reading also takes missing optional keys, unknown
 * keys and an array form that goes by position. Full records come from boss_fight(), and small
 * ones are put together by record_with_player().
 */
#include "boj/historie/zaznam_cteni.hpp"
#include "boj/historie/zaznam_zapis.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

std::string write(const Zaznam& z)
{
    JsonWriter w;
    serialize_history_record(w, z);
    return w.take();
}

// A syntax error from the parser and a rule broken in the reader come back through the same
// Result, so a test sees only success or failure with its message.
Result<Zaznam> read(std::string_view text)
{
    auto tree = parse_json_tree(text);
    if (!tree)
        return tree.error();
    return read_history_record(tree.value());
}

// Fills the record with values that are awkward to write: a quote, a tab and a control character
// in the name, accented letters, fractions and an empty optional. mapa is left unset on purpose of
// the null check below.
Zaznam boss_fight()
{
    Zaznam z;
    z.cas_ms = 1'700'000'000'000;
    z.boss = "Strážce";
    z.sablona = 2'100'001;
    z.trvani_s = 42.5;
    z.zabit = true;
    z.celkem = 123'456;
    z.max_hp = 200'000;
    HracZaznamu h;
    h.nazev = "Ann\"a\t\x1f";
    h.ja = true;
    h.poskozeni = 123'456;
    h.dps = 2904.8;
    h.aktivni_s = 42.5;
    h.skilly.push_back({11'010'000, "Úder", std::nullopt, 100'000, 12, 0.25, 0.81});
    h.trida = TridaHrace{"carodej", "Čaroděj", "ikony/carodej.png"};
    h.server_id = 2001;
    z.hraci.push_back(h);
    return z;
}

// The smallest text of a player row that reads.
constexpr const char* minimal_player = R"({"nazev":"A","ja":false,"poskozeni":1,"dps":0.5})";

// extra goes in behind the closed "hraci" array, so it has to bring its own leading comma.
std::string record_with_player(std::string_view player, std::string_view extra = "")
{
    return std::string(R"({"cas_ms":5,"boss":"B","sablona":1,"trvani_s":7,"zabit":false,"celkem":1,"max_hp":2,"hraci":[)")
         + std::string(player) + "]" + std::string(extra) + "}";
}

// An unset mapa is written as null, but an unset pvp drops its key. The order of members is fixed,
// with "druh" last here.
TEST(FightRecord, WritesMembersInOrderWithoutPvp)
{
    auto text = write(boss_fight());
    EXPECT_TRUE(text.starts_with(R"({"cas_ms":1700000000000,"boss":"Strážce","sablona":2100001,"mapa":null,)"
                                 R"("trvani_s":42.5,"zabit":true,"celkem":123456,"max_hp":200000,"hraci":[{"nazev":)"))
        << text;
    EXPECT_EQ(text.find("\"pvp\""), std::string::npos);
    EXPECT_NE(text.find(R"("nazev":"Ann\"a\t\u001f")"), std::string::npos);
    EXPECT_TRUE(text.ends_with(R"("trida":{"klic":"carodej","nazev":"Čaroděj","ikona":"ikony/carodej.png"},"server_id":2001}],"druh":"boss"})"))
        << text;
}

// Compares text with text instead of member with member: a value that is written but not read back
// would be missing from the second text.
TEST(FightRecord, RoundTripsWithPvp)
{
    auto z = boss_fight();
    z.boss = "PvP";
    z.druh = "pvp";
    PvpDetail pvp;
    pvp.prijato = 77;
    pvp.zabiti.push_back({1'700'000'000'500, "Nepřítel", false, "Ann", true});
    // Mixes set and empty optionals, in the death itself and in its attacker row, so both forms
    // make the round trip.
    PosledniSmrt death{1'700'000'001'000, 900, 50, {{std::nullopt, 77, 900, 3, true, 50}}, 5, std::nullopt};
    pvp.smrti.push_back(death);
    pvp.nepratele.push_back({"Nepřítel", std::nullopt, 7, "Legie", 900, 3, 4000, 1, 1});
    RadekPvp side;
    side.nazev = "Ann";
    side.ja = true;
    side.skilly_detail = z.hraci[0].skilly;
    pvp.strana.push_back(side);
    z.pvp = pvp;

    auto text = write(z);
    EXPECT_NE(text.find(R"(,"druh":"pvp","pvp":{"prijato":77,)"), std::string::npos) << text;
    auto back = read(text);
    ASSERT_TRUE(back.ok()) << back.error().display();
    EXPECT_EQ(write(back.value()), text);
}

// Only the required keys are given. The whole number 7 is accepted for the fractional trvani_s.
TEST(FightRecord, MissingKeysTakeTheirDefaults)
{
    auto r = read(record_with_player(minimal_player));
    ASSERT_TRUE(r.ok()) << r.error().display();
    const auto& z = r.value();
    EXPECT_EQ(z.druh, "boss");
    EXPECT_FALSE(z.mapa);
    EXPECT_FALSE(z.pvp);
    EXPECT_EQ(z.trvani_s, 7.0);
    const auto& h = z.hraci.at(0);
    EXPECT_FALSE(h.aktivni_s || h.pct_boss || h.stity_vyuziti || h.trida || h.server_id);
    // One sum covers four unsigned counters, all expected to be zero.
    EXPECT_EQ(h.leceni + h.pohlceno + h.stity + h.dt, 0u);
    EXPECT_TRUE(h.skilly.empty() && h.zdroje_leceni.empty());
}

// Null and a missing key mean the same on reading, and writing settles on the missing key. The
// search for bare pvp works because druh falls back to "boss".
TEST(FightRecord, NullPvpReadsAsNoneAndIsWrittenWithoutTheKey)
{
    auto r = read(record_with_player(minimal_player, R"(,"pvp":null)"));
    ASSERT_TRUE(r.ok()) << r.error().display();
    EXPECT_FALSE(r.value().pvp);
    EXPECT_EQ(write(r.value()).find("pvp"), std::string::npos);
}

// Each row changes one thing in a small record. Repeated keys are refused only if the reader knows
// them, and integers must be written plainly: no sign, fraction or exponent, and 4294967296 is one
// above the largest 32-bit value. In the array form nine places are required, up to hraci; druh
// and pvp may follow, so 8 and 12 fail. An optional in the middle, such as mapa, needs a null to
// hold its place, or the values after it would shift.
TEST(FightRecord, ReadingRules)
{
    struct Case { std::string text; bool ok; const char* why; };
    const std::string p = minimal_player;
    const Case cases[] = {
        {record_with_player(p, R"(,"neznamy":{"a":[1,{"b":2}]},"neznamy":3)"), true, "unknown keys skipped, even twice"},
        {record_with_player(R"({"nazev":"A","nazev":"B","ja":false,"poskozeni":1,"dps":0.5})"), false, "known key twice"},
        {record_with_player(R"({"nazev":"A","ja":false,"poskozeni":1})"), false, "required dps missing"},
        {record_with_player(p, R"(,"mapa":null)"), true, "optional null"},
        {record_with_player(p, R"(,"druh":null)"), false, "null where a string belongs"},
        {record_with_player(p, R"(,"mapa":4294967296)"), false, "u32 out of range"},
        {R"({"cas_ms":1.7e12,"boss":"B","sablona":1,"trvani_s":7,"zabit":false,"celkem":1,"max_hp":2,"hraci":[]})", false, "exponent integer"},
        {R"({"cas_ms":1700000000000.0,"boss":"B","sablona":1,"trvani_s":7,"zabit":false,"celkem":1,"max_hp":2,"hraci":[]})", false, "integer with a fraction"},
        {R"({"cas_ms":-1,"boss":"B","sablona":1,"trvani_s":7,"zabit":false,"celkem":1,"max_hp":2,"hraci":[]})", false, "negative"},
        {R"({"cas_ms":1,"boss":"B","sablona":1,"trvani_s":7,"zabit":0,"celkem":1,"max_hp":2,"hraci":[]})", false, "number for a boolean"},
        {R"({"cas_ms":1,"boss":"B","sablona":1,"trvani_s":7,"zabit":false,"max_hp":2,"hraci":[]})", false, "celkem missing"},
        {R"([5,"B",1,null,7,false,1,2,[]])", true, "array of 9"},
        {R"([5,"B",1,null,7,false,1,2])", false, "array of 8"},
        {R"([5,"B",1,null,7,false,1,2,[],"boss",null,1])", false, "array of 12"},
        {R"([5,"B",1,7,false,1,2,[],"boss"])", false, "optional inside the array must be given"},
        {record_with_player(R"(["A",false,1,0.5,null,null])"), true, "player array of 6"},
        {record_with_player(R"(["A",false,1,0.5,null])"), false, "player array of 5"},
        {record_with_player(p, R"(,"pvp":{"prijato":1,"nepratele":[]})"), false, "pvp without zabiti"},
        {record_with_player(p, R"(,"pvp":{"prijato":1,"nepratele":[],"zabiti":[]})"), true, "pvp without smrti and strana"},
        {record_with_player(p, R"(,"pvp":{"prijato":1,"nepratele":[],"zabiti":[],"smrti":[{"cas_ms":1,"celkem":2}]})"), false, "death without utocnici"},
        {record_with_player(p, R"(,"pvp":{"prijato":1,"nepratele":[],"zabiti":[],"smrti":[{"cas_ms":1,"celkem":2,"utocnici":[[null,null,1,1,true]]}]})"), true, "attacker array of 5"},
        {record_with_player(R"({"nazev":"A","ja":false,"poskozeni":1,"dps":0.5,"skilly":[{"id":1,"poskozeni":1,"zasahu":1,"krit_pct":0,"podil":1}]})"), true, "skill row without nazev and ikona"},
        {record_with_player(R"({"nazev":"A","ja":false,"poskozeni":1,"dps":0.5,"skilly":[{"id":1,"poskozeni":1,"zasahu":1,"krit_pct":0}]})"), false, "skill row without podil"},
    };
    for (const auto& c : cases) {
        auto r = read(c.text);
        // The reader's own message is added only when it refused the text, since error() belongs
        // to a failed result.
        EXPECT_EQ(r.ok(), c.ok) << c.why << (r.ok() ? "" : ": " + r.error().display());
    }
}

// The fourth place is mapa, so 9 lands there; the array stops after hraci, and the two members
// behind it keep their defaults.
TEST(FightRecord, ArrayFormKeepsDefaultsAfterItsEnd)
{
    auto r = read(R"([5,"B",1,9,7.5,true,1,2,[]])");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().mapa, std::optional<std::uint32_t>(9));
    EXPECT_EQ(r.value().druh, "boss");
    EXPECT_FALSE(r.value().pvp);
}

} // namespace
} // namespace zv
