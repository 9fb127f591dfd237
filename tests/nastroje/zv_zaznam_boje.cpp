// Writes a capture of a short evening of play for the pages' fixtures: a
// party of four kills a named boss, a PvP skirmish with a kill on each side,
// a strong monster that kills the user, and an equipment change; around it
// the world: the server's clock, the artifact event under way, the cores'
// owners, the server's announcement of the boss kill and Abyss Points. zv-prehraj
// turns it into the events the pages receive (web/tests/fixtures/boj).
#include "podpora/combat_payloads.hpp"
#include "podpora/equipment_payloads.hpp"
#include "podpora/game_traffic.hpp"
#include "podpora/payload_builder.hpp"
#include "podpora/pcap_file_writer.hpp"
#include "podpora/world_payloads.hpp"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

using namespace zv;
using namespace zv::test;

constexpr std::uint64_t kStartMs = 1'765'000'000'000; // 2025-12-06, an evening in Europe
constexpr std::uint64_t kMeRaw = 1'000'001;
// Equals the low 16 bits of kMeRaw: 1'000'001 - 15 x 65'536 = 16'961. The user's own arrival and
// outgoing hits carry the raw number, while hits, effects and health aimed at the user carry this
// one. Change both together. The other ids lie below 65'536, so they would be the same in either
// form.
constexpr std::uint64_t kMe = 16'961; // the entity of kMeRaw
constexpr std::uint64_t kKnezka = 2'001;
constexpr std::uint64_t kStitonos = 2'002;
constexpr std::uint64_t kCarodej = 2'003;
constexpr std::uint64_t kBoss = 3'001;
constexpr std::uint64_t kSilny = 3'002;
constexpr std::uint64_t kNepritel = 4'001;
constexpr std::uint16_t kServer = 1305;       // Yustiel
constexpr std::uint16_t kServerCizi = 2310;   // Hadala
constexpr std::uint32_t kBossNpc = 2'100'003; // Neikel of the East
constexpr std::int64_t kServerAheadMs = 3'250;
constexpr std::int64_t kMinuteMs = 60'000;

// Collects the capture in memory, one packet for each at() call. Records stay in call order and
// are not sorted here, so scenes have to be added in order of time.
class Script {
public:
    // The offset counts from kStartMs. All messages of one call share a packet and a capture time,
    // in the order given.
    void at(std::uint64_t offset_ms, std::vector<GameMessage> messages)
    {
        std::vector<Bytes> frames;
        for (const auto& m : messages)
            frames.push_back(GameTraffic::frame(m.code, m.payload));
        // Only the first packet is led by the three sync frames, placed before its own messages,
        // so whichever scene is added first opens the stream.
        if (m_first) {
            auto syncs = GameTraffic::three_syncs(kStartMs + offset_ms);
            frames.insert(frames.begin(), syncs.begin(), syncs.end());
            m_first = false;
        }
        // The packet time is in microseconds, hence the factor of 1000 on the millisecond sum.
        const auto p = m_traffic.packet(50000, (kStartMs + offset_ms) * 1000, frames);
        m_records.push_back({p.data, p.capture_time});
    }
    const std::vector<PcapRecord>& records() const { return m_records; }

private:
    GameTraffic m_traffic;
    std::vector<PcapRecord> m_records;
    bool m_first = true;
};

// A critical hit differs from a plain one only in its kind, 3 instead of 2; the amount is sent as
// given and not raised.
GameMessage hit(std::uint64_t source, std::uint64_t target, std::uint32_t skill, std::uint64_t amount, bool critical = false)
{
    return direct_damage({.target = target, .source = source, .skill = skill, .kind = critical ? 3u : 2u, .amount = amount});
}

// Amounts follow from the round number through remainders of differing length, so they vary
// without random numbers and are the same on each run. Round 0 deals 9'000 + 2'400 + 4'100 +
// 11'000 = 26'500. The boss falls in the 35th round, 17.5 seconds after t0, which main relies on
// when it places the announcement later.
void boss_fight(Script& s, std::uint64_t t0)
{
    s.at(t0, {monster_appears(kBoss, kBossNpc, std::pair{1'200'000u, 1'200'000u})});
    std::uint64_t hp = 1'200'000;
    std::uint64_t t = t0 + 500;
    for (int i = 0; i < 60 && hp > 0; ++i, t += 500) {
        std::vector<GameMessage> m;
        const std::uint64_t me = 9'000 + (i % 7) * 1'250;
        const std::uint64_t kn = 2'400 + (i % 3) * 300;
        const std::uint64_t st = 4'100 + (i % 5) * 700;
        const std::uint64_t ca = 11'000 + (i % 4) * 1'900;
        m.push_back(hit(kMeRaw, kBoss, i % 3 == 0 ? 11'020'001 : 11'040'001, me, i % 4 == 0));
        m.push_back(hit(kKnezka, kBoss, 17'010'001, kn));
        m.push_back(hit(kStitonos, kBoss, i % 2 ? 12'030'001 : 12'050'001, st, i % 6 == 0));
        m.push_back(hit(kCarodej, kBoss, i % 2 ? 15'010'001 : 15'020'001, ca, i % 3 == 1));
        // Kněžka's messages to party members have the same form as hits but are left out of the
        // dealt sum, so they do not lower the boss's health.
        if (i % 4 == 1)
            m.push_back(hit(kKnezka, kMe, 17'080'001, 1'800 + (i % 5) * 120, i % 3 == 0));
        if (i % 6 == 2)
            m.push_back(hit(kKnezka, kStitonos, 17'090'001, 2'600));
        if (i % 5 == 4)
            m.push_back(hit(kBoss, kStitonos, 0, 3'100));
        // Both messages carry one instance number, 40 + i, which ties them together: 5'000 is set,
        // then 4'000 is consumed and 1'000 remains. Rounds 3, 11, 19 and 27 give instances 43, 51,
        // 59 and 67.
        if (i % 8 == 3) {
            m.push_back(effect_amount({.target = kMe, .kind = 9, .source = kStitonos, .instance = 40 + static_cast<std::uint64_t>(i), .effect = 1'232'000'031, .value = 5'000}));
            m.push_back(effect_amount({.target = kMe, .kind = 11, .source = kBoss, .instance = 40 + static_cast<std::uint64_t>(i), .effect = 1'232'000'031, .value = 1'000, .consumed = 4'000}));
        }
        const std::uint64_t dealt = me + kn + st + ca;
        // The health is unsigned, so the last blow must be clamped: 40'900 dealt against the
        // 26'050 left would otherwise wrap to a huge number.
        hp = dealt >= hp ? 0 : hp - dealt;
        // Health is sent every fourth round and at death, so between reports it lags behind the
        // damage. The first report, in round 3, is 1'200'000 - 130'000 = 1'070'000.
        if (i % 4 == 3 || hp == 0)
            m.push_back(entity_hp(kBoss, static_cast<std::uint32_t>(hp)));
        s.at(t, m);
    }
    // Ensures a death even if smaller amounts let the boss outlast 60 rounds.
    if (hp > 0)
        s.at(t, {entity_hp(kBoss, 0)});
}

std::int64_t server_clock(std::uint64_t offset_ms) { return static_cast<std::int64_t>(kStartMs + offset_ms) + kServerAheadMs; }

// Between the character's arrival and the inventory, so no fight sees it: the
// server's clock, then the artifact event (ten minutes into its fight, fifty
// to go) with the owners of the cores.
void world_at_arrival(Script& s, std::uint64_t t)
{
    PayloadBuilder abyss;
    // The event's record and the four core records are joined into one payload. Its times are on
    // the server's clock, like the server_time sent ahead of it, so both include the 3'250 ms
    // lead.
    abyss.bytes(abyss_record({.id = 1001, .faze = 2, .pod = 0, .start = server_clock(t) - 10 * kMinuteMs,
                              .end = server_clock(t) + 50 * kMinuteMs}));
    // The first entry spells out std::pair so that the list's element type can be deduced; the
    // braces after it follow that type.
    for (const auto& [core, owner] : {std::pair{1001u, 1}, {1002u, 2}, {1003u, 1}, {2001u, 2}})
        abyss.bytes(core_record(core, static_cast<std::uint8_t>(owner)));
    s.at(t, {server_time(server_clock(t)), abyss.message(1507)});
}

// Twelve rounds of 400 ms end at t0 + 5'100; Kněžka dies at t0 + 5'300 and the enemy at t0 +
// 5'600. With t0 at 60'000 that is 65'600, just before the payment main adds at 66'000, so longer
// rounds would need that moved.
void pvp(Script& s, std::uint64_t t0)
{
    s.at(t0, {other_character(kNepritel, "Nepřítel", 21, kServerCizi)});
    std::uint64_t t = t0 + 300;
    for (int i = 0; i < 12; ++i, t += 400) {
        s.at(t, {hit(kMeRaw, kNepritel, 11'020'001, 2'100 + i * 90, i % 3 == 0),
                 hit(kNepritel, kKnezka, 15'010'001, 1'300 + i * 50),
                 hit(kCarodej, kNepritel, 15'020'001, 1'700)});
    }
    s.at(t, {entity_hp(kKnezka, 900), entity_hp(kNepritel, 1'500)});
    s.at(t + 200, {entity_hp(kKnezka, 0)});
    // The blow stands before the zero health in the same packet, so the death has a hit to follow
    // from.
    s.at(t + 500, {hit(kMeRaw, kNepritel, 11'040'001, 1'500, true), entity_hp(kNepritel, 0)});
}

// The monster outlives the scene: the user's 30 hits add up to 253'500 of its 5'000'000 health,
// and no health of it is sent after its arrival.
void deadly_monster(Script& s, std::uint64_t t0)
{
    s.at(t0, {monster_appears(kSilny, 2'400'000, std::pair{5'000'000u, 5'000'000u})});
    std::uint64_t t = t0 + 400;
    for (int i = 0; i < 30; ++i, t += 450)
        s.at(t, {hit(kMeRaw, kSilny, i % 2 ? 11'020'001 : 11'040'001, 7'000 + i * 100), hit(kSilny, kMe, 0, 1'500 + i * 60)});
    s.at(t, {entity_hp(kMe, 2'000)});
    // The blow of 2'500 exceeds the 2'000 health reported 200 ms earlier, so the death agrees with
    // the numbers.
    s.at(t + 200, {hit(kSilny, kMe, 0, 2'500), entity_hp(kMe, 0)});
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zv-zaznam-boje OUT.pcap\n");
        return 2;
    }
    try {
        Script s;
        // The zone and the people in it come first, since the later scenes refer to them by entity
        // id alone.
        s.at(0, {zone_change(20),
                 own_character(kMeRaw, "Hrdina", kServer, 9),
                 other_character(kKnezka, "Kněžka", 29, kServer),
                 other_character(kStitonos, "Štítonoš", 9, kServer),
                 other_character(kCarodej, "Čaroděj", 25, kServer),
                 party_roster({{"Kněžka", 60}, {"Štítonoš", 60}, {"Čaroděj", 60}})});
        // The serial links this record to the later item_level message, which raises the same
        // sword from 16 to 17.
        ItemRecord sword{.serial = 900'001, .item = 110'100'001, .slot = 1, .level = 16, .soulbind = {{28, 1250}}, .name = "Meč"};
        ItemRecord ring{.serial = 900'002, .item = 110'200'002, .slot = 13, .level = 3};
        world_at_arrival(s, 100);
        s.at(200, {full_inventory({sword, ring})});
        boss_fight(s, 2'000);
        // The player is written as name and server number joined by a colon, here "Hrdina:1305",
        // and the boss by its NPC id, so both must match the character and monster sent earlier.
        s.at(34'000, {system_notice(139, {"Light", "Hrdina:" + std::to_string(kServer), std::to_string(kBossNpc)})});
        s.at(40'000, {item_level(900'001, 17)});
        pvp(s, 60'000);
        // The enemy's death pays Abyss Points into the inventory.
        s.at(66'000, {PayloadBuilder{}.bytes(currency_record(950'001, 930'100'003, 12'480, 1)).message(6998)});
        deadly_monster(s, 100'000);
        // Written only once all scenes are built, so an exception in one of them ends with code 1
        // before the output is touched.
        write_pcap_file(argv[1], 101, s.records());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
