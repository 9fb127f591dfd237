// The buff, equipment and pet trackers end to end: game messages written into
// a pcap file, replayed through the processing thread, checked in their
// events and saved files, and the files read back by the next run.
#include "boj/katalogy/nazvy_skillu.hpp"
#include "podpora/buff_payloads.hpp"
#include "podpora/combat_payloads.hpp"
#include "podpora/docasna_slozka.hpp"
#include "podpora/equipment_payloads.hpp"
#include "podpora/game_frame_builder.hpp"
#include "podpora/game_traffic.hpp"
#include "podpora/payload_builder.hpp"
#include "podpora/pcap_file_writer.hpp"
#include "podpora/replay_output.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <set>

namespace zv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::Bytes;
using test::GameTraffic;

constexpr std::uint64_t kStartMs = 1'700'000'000'000;
constexpr std::uint64_t kOwn = 5000;
constexpr std::uint16_t kServerWord = 2001;
// The game's clock runs this far ahead of the capture's.
constexpr std::int64_t kServerAhead = 3000;

struct Packet {
    std::uint64_t time_ms;
    std::vector<GameMessage> messages;
    // Stream bytes behind the messages' frames, such as part of a frame.
    Bytes raw = {};
};

Bytes frame_of(const GameMessage& m) { return GameTraffic::frame(m.code, m.payload); }

std::pair<Bytes, Bytes> halves(const Bytes& bytes)
{
    const auto middle = bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2);
    return {Bytes(bytes.begin(), middle), Bytes(middle, bytes.end())};
}

class ReplayTrackers : public ::testing::Test {
protected:
    // One run of a fresh process: the packets of one game connection, which
    // opens with three time syncs at the first packet's time unless told not to.
    test::ReplayOutput run(const std::vector<Packet>& packets, bool open_with_syncs = true)
    {
        std::vector<test::PcapRecord> records;
        bool first = open_with_syncs;
        for (const Packet& p : packets) {
            std::vector<Bytes> frames;
            if (first)
                frames = GameTraffic::three_syncs(p.time_ms + kServerAhead);
            first = false;
            for (const GameMessage& m : p.messages)
                frames.push_back(frame_of(m));
            if (!p.raw.empty())
                frames.push_back(p.raw);
            auto packet = m_traffic.packet(static_cast<std::uint16_t>(50000 + m_runs), p.time_ms * 1000, frames);
            records.push_back({packet.data, packet.capture_time});
        }
        const auto file = (m_dir / ("run" + std::to_string(++m_runs) + ".pcap")).string();
        test::write_pcap_file(file, 101, records);
        auto out = test::replay_in_process(data(), {file});
        EXPECT_EQ(out.exit_code, 0) << out.err;
        return out;
    }

    fs::path data() const { return m_dir / "data"; }
    std::string text_of(const char* name) const
    {
        std::ifstream in(data() / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A file as a person might have written it: the program writes none of it this way.
    void write_spaced(const char* name, const std::string& text) const
    {
        std::ofstream(data() / name, std::ios::binary) << text;
    }
    json file(const char* name) const
    {
        const std::string text = text_of(name);
        EXPECT_EQ(text.find_first_of(" \n"), std::string::npos) << name << " is not compact: " << text;
        return json::parse(text, nullptr, false);
    }

    test::TempFolder m_dir;
    GameTraffic m_traffic;
    int m_runs = 0;
};

GameMessage own_record(const std::vector<test::BuffListEntry>& buffs = {})
{
    return test::own_character_with_buffs(kOwn, "Alena", kServerWord, 1, buffs);
}

std::vector<std::uint32_t> ids_of(const json& view)
{
    std::vector<std::uint32_t> ids;
    for (const auto& row : view.at("buffy"))
        ids.push_back(row.at("id"));
    return ids;
}

const json& row_of(const json& view, std::uint32_t id)
{
    for (const auto& row : view.at("buffy"))
        if (row.at("id") == id)
            return row;
    static const json none;
    ADD_FAILURE() << "no row " << id << " in " << view.dump();
    return none;
}

// Every row of one view was measured against the same tick time.
void expect_one_tick_time(const json& view)
{
    std::set<std::uint64_t> nows;
    for (const auto& row : view.at("buffy"))
        if (row.at("zbyva_ms") > 0)
            nows.insert(row.at("konec_ms").get<std::uint64_t>() - row.at("zbyva_ms").get<std::uint64_t>());
    EXPECT_LE(nows.size(), 1u) << view.dump();
}

struct RowFacts {
    const char* klic;
    json nazev;
    json ikona;
    json druh;
    json skupina;
    std::uint64_t konec_ms;
    std::uint64_t trvani_ms;
    bool vlastni, odhad, pasivni;
};

void expect_row(const json& view, std::uint32_t id, const RowFacts& f)
{
    SCOPED_TRACE("buff " + std::to_string(id));
    const json& r = row_of(view, id);
    if (r.is_null())
        return;
    EXPECT_EQ(r.at("klic"), f.klic);
    EXPECT_EQ(r.at("nazev"), f.nazev);
    EXPECT_EQ(r.at("ikona"), f.ikona);
    EXPECT_EQ(r.at("druh"), f.druh);
    EXPECT_EQ(r.at("skupina"), f.skupina);
    EXPECT_EQ(r.at("konec_ms"), f.konec_ms);
    EXPECT_EQ(r.at("trvani_ms"), f.trvani_ms);
    EXPECT_EQ(r.at("vlastni"), f.vlastni);
    EXPECT_EQ(r.at("odhad"), f.odhad);
    EXPECT_EQ(r.at("pasivni"), f.pasivni);
}

constexpr std::uint32_t kPlainBuff = 30'000'000;  // neither catalog, item nor skill range
constexpr std::uint32_t kSkillBuff = 110'123'456;
constexpr std::uint32_t kOtherBuff = 987;
constexpr std::uint32_t kLearnedBuff = 20'500'000; // item range, not in the buff catalog
constexpr std::uint32_t kScrollBuff = 22'101'031;  // the catalog's Speed Scroll
constexpr std::uint32_t kSerum = 510'116'005;      // the item catalog's Wind Serum, a potion
constexpr const char* kSerumIcon = "/ikony-buffu/Icon_Item_Usable_Potion_FP_Instant_A_001.webp";
constexpr const char* kScrollIcon = "/ikony-buffu/Icon_Item_Usable_Scroll_MoveSpeed_A_001.webp";

TEST_F(ReplayTrackers, BuffsReachTheirEventAndFilesAndTheNextRunsRestoreThem)
{
    const std::uint64_t t = kStartMs;
    const std::uint64_t server_now = t + kServerAhead;
    // The message time is that of the packet that completes the frame.
    const auto [applied_head, applied_tail] =
        halves(frame_of(test::buff_applied(kOwn, 9, kLearnedBuff, 1'800'000, kOwn, false)));
    test::ReplayOutput first = run({
        {t,
         {own_record({
             {.kind = 18, .instance = 7, .buff_id = kPlainBuff, .duration_ms = 300'000,
              .end_server_ms = server_now + 250'000, .caster = kOwn},
             {.kind = 16, .buff_id = kSkillBuff, .duration_ms = 20'000, .end_server_ms = server_now + 15'000},
             {.kind = 17, .instance = 8, .buff_id = kOtherBuff, .duration_ms = 40'000,
              .end_server_ms = server_now + 40'000, .caster = 6000},
         })}},
        {t + 1000, {test::item_use(kSerum)}},
        {t + 1400, {}, applied_head},
        {t + 1500, {}, applied_tail},
        // A catalog buff right after the item use: not learned for it.
        {t + 1800, {test::buff_applied(kOwn, 12, kScrollBuff, 900'000, kOwn, true)}},
        {t + 2000, {test::buff_removed(kOwn, 8)}},
    });
    auto views = test::replay_events(first, "boj-buffy");
    ASSERT_GE(views.size(), 2u);
    // The character record's list, by remaining time.
    EXPECT_EQ(ids_of(views.front()), (std::vector<std::uint32_t>{kSkillBuff, kOtherBuff, kPlainBuff}));
    // A skill buff takes its name and icon from the skill tables, under its skill key.
    const SkillNameAndIcon skill = skill_name_and_icon(11'010'000);
    expect_row(views.front(), kSkillBuff, {"s:11010000", skill.name ? json(*skill.name) : json(nullptr),
                                           skill.icon ? json(*skill.icon) : json(nullptr), nullptr, nullptr, t + 15'000,
                                           20'000, true, false, false});
    expect_row(views.front(), kOtherBuff,
               {"b:987", nullptr, nullptr, nullptr, nullptr, t + 40'000, 40'000, false, false, true});
    // After the quiet minute the skill buff has run out and 987 was removed.
    const json& last = views.back();
    EXPECT_EQ(ids_of(last), (std::vector<std::uint32_t>{kPlainBuff, kScrollBuff, kLearnedBuff}));
    expect_one_tick_time(last);
    expect_row(last, kPlainBuff,
               {"b:30000000", nullptr, nullptr, nullptr, nullptr, t + 250'000, 300'000, true, false, false});
    expect_row(last, kScrollBuff, {"p:Speed Scroll", "Speed Scroll", kScrollIcon, "Buff", "svitek", t + 1800 + 900'000, 900'000,
                                   true, false, false});
    expect_row(last, kLearnedBuff, {"p:Wind Serum", "Wind Serum", kSerumIcon, nullptr, "lektvar", t + 1500 + 1'800'000,
                                    1'800'000, true, false, false});

    EXPECT_EQ(file("buffy-predmety.json"), json::parse(R"({"20500000":510116005})"));
    const json remembered = {
        {"30000000", {{"trvani_ms", 300'000}, {"konec_ms", t + 250'000}}},
        {"22101031", {{"trvani_ms", 900'000}, {"konec_ms", t + 1800 + 900'000}}},
        {"20500000", {{"trvani_ms", 1'800'000}, {"konec_ms", t + 1500 + 1'800'000}}},
    };
    EXPECT_EQ(file("buffy-pamet.json"), remembered);

    // A fresh process reads both files: the character record that mentions
    // none of the remembered buffs restores them as estimates, and the learned
    // item names its buff; a buff applied again confirms it.
    const std::uint64_t t2 = t + 100'000;
    const std::string learned_text = "{ \"20500000\" : 510116005 }\n";
    write_spaced("buffy-predmety.json", learned_text);
    test::ReplayOutput second = run({
        {t2, {own_record()}},
        {t2 + 1000, {test::buff_applied(kOwn, 11, kLearnedBuff, 1'800'000, kOwn, false)}},
    });
    views = test::replay_events(second, "boj-buffy");
    ASSERT_GE(views.size(), 2u);
    EXPECT_EQ(ids_of(views.front()), (std::vector<std::uint32_t>{kPlainBuff, kScrollBuff, kLearnedBuff}));
    expect_row(views.front(), kPlainBuff,
               {"b:30000000", nullptr, nullptr, nullptr, nullptr, t + 250'000, 300'000, true, true, false});
    expect_row(views.front(), kScrollBuff, {"p:Speed Scroll", "Speed Scroll", kScrollIcon, "Buff", "svitek", t + 1800 + 900'000,
                                            900'000, true, true, false});
    expect_row(views.front(), kLearnedBuff, {"p:Wind Serum", "Wind Serum", kSerumIcon, nullptr, "lektvar", t + 1500 + 1'800'000,
                                             1'800'000, true, true, false});
    EXPECT_EQ(ids_of(views.back()), (std::vector<std::uint32_t>{kPlainBuff, kScrollBuff, kLearnedBuff}));
    expect_row(views.back(), kLearnedBuff, {"p:Wind Serum", "Wind Serum", kSerumIcon, nullptr, "lektvar", t2 + 1000 + 1'800'000,
                                            1'800'000, true, false, false});
    EXPECT_TRUE(row_of(views.back(), kPlainBuff)["odhad"].get<bool>());
    // Nothing was learned, so the file is left as it was.
    EXPECT_EQ(text_of("buffy-predmety.json"), learned_text);
    json confirmed = remembered;
    confirmed["20500000"]["konec_ms"] = t2 + 1000 + 1'800'000;
    EXPECT_EQ(file("buffy-pamet.json"), confirmed);

    // Once a remembered buff has ended, the next run's first tick drops it from
    // the file and the character record no longer restores it.
    const std::uint64_t t3 = t + 400'000;
    test::ReplayOutput third = run({{t3, {own_record()}}});
    views = test::replay_events(third, "boj-buffy");
    ASSERT_FALSE(views.empty());
    EXPECT_EQ(ids_of(views.back()), (std::vector<std::uint32_t>{kScrollBuff, kLearnedBuff}));
    EXPECT_TRUE(row_of(views.back(), kScrollBuff)["odhad"].get<bool>());
    EXPECT_TRUE(row_of(views.back(), kLearnedBuff)["odhad"].get<bool>());
    confirmed.erase("30000000");
    EXPECT_EQ(file("buffy-pamet.json"), confirmed);
}

TEST_F(ReplayTrackers, BuffsWaitingInTheBacklogKeepTheirOwnMessageTimes)
{
    const std::uint64_t t = kStartMs;
    const auto sync = [](std::uint64_t at) {
        return test::time_sync_frame(static_cast<std::int64_t>(at + kServerAhead));
    };
    const GameMessage record = own_record({{.kind = 18, .instance = 7, .buff_id = kPlainBuff, .duration_ms = 300'000,
                                            .end_server_ms = t + kServerAhead + 250'000, .caster = kOwn}});
    // Two syncs and the record wait until the third sync, five seconds later, chooses the connection.
    test::ReplayOutput out =
        run({{t, {}, test::concat({sync(t), sync(t), frame_of(record)})}, {t + 5000, {}, sync(t + 5000)}}, false);
    const auto views = test::replay_events(out, "boj-buffy");
    ASSERT_FALSE(views.empty());
    expect_row(views.front(), kPlainBuff,
               {"b:30000000", nullptr, nullptr, nullptr, nullptr, t + 250'000, 300'000, true, false, false});
    EXPECT_EQ(file("buffy-pamet.json"),
              json::parse(R"({"30000000":{"trvani_ms":300000,"konec_ms":)" + std::to_string(t + 250'000) + "}}"));
}

TEST_F(ReplayTrackers, WithoutTheCharacterRecordAnItemBuffRightAfterAnItemUseFindsTheOwnCharacter)
{
    // The capture began after the login, so no character record names the user's character.
    const std::uint64_t t = kStartMs;
    constexpr std::uint64_t someone = 7000;
    test::ReplayOutput out = run({
        {t, {test::item_use(kSerum)}},
        {t + 500, {test::buff_applied(kOwn, 9, kLearnedBuff, 1'800'000, kOwn, true)}},
        // Another character's buff is not the user's.
        {t + 600, {test::buff_applied(someone, 3, kPlainBuff, 300'000, someone, false)}},
    });
    const auto views = test::replay_events(out, "boj-buffy");
    ASSERT_FALSE(views.empty());
    EXPECT_EQ(ids_of(views.back()), (std::vector<std::uint32_t>{kLearnedBuff}));
    expect_row(views.back(), kLearnedBuff, {"p:Wind Serum", "Wind Serum", kSerumIcon, nullptr, "lektvar", t + 500 + 1'800'000,
                                            1'800'000, true, false, false});
    EXPECT_EQ(file("buffy-predmety.json"), json::parse(R"({"20500000":510116005})"));
}

constexpr std::uint64_t kSword = 0xA1, kRing = 0xB2, kSpare = 0xC3, kNewRing = 0xD4;

json item_view(int slot, std::uint32_t item, int level, json soulbind = json::array())
{
    return {{"slot", slot},           {"predmet", item},
            {"uroven", level},        {"vylepseni", std::min(level, 15)},
            {"prekroceni", level >= 15 ? level - 15 : 0}, {"soulbind", std::move(soulbind)}};
}

json change(int cislo, int slot, const char* druh, json z, json na)
{
    return {{"cislo", cislo}, {"slot", slot}, {"druh", druh}, {"z", std::move(z)}, {"na", std::move(na)}};
}

TEST_F(ReplayTrackers, EquipmentChangesReachTheirEventAndNothingOfThemIsSaved)
{
    const std::uint64_t t = kStartMs;
    const std::vector<std::pair<std::uint16_t, std::uint32_t>> stats{{28, 1250}, {317, 480}};
    const std::vector<std::pair<std::uint16_t, std::uint32_t>> new_stats{{28, 1300}, {317, 480}};
    test::ItemRecord sword{.serial = kSword, .item = 110'100'001, .slot = 1, .level = 16, .soulbind = stats, .name = "Mec"};
    test::ItemRecord ring{.serial = kRing, .item = 110'200'002, .slot = 2, .level = 3};
    test::ItemRecord spare{.serial = kSpare, .item = 110'300'003, .container = 2, .slot = 9};
    test::ItemRecord new_ring{.serial = kNewRing, .item = 110'400'004, .slot = 2, .level = 5};
    test::ItemRecord rebound = sword;
    rebound.level = 17;
    rebound.soulbind = new_stats;

    // The full inventory comes compressed, in two packets.
    const auto [inventory_head, inventory_tail] =
        halves(test::container_frame(frame_of(test::full_inventory({sword, ring, spare}))));
    test::ReplayOutput first = run({
        {t, {own_record()}},
        {t + 900, {}, inventory_head},
        {t + 1000, {}, inventory_tail},
        {t + 2000, {test::item_level(kSword, 17)}},
        {t + 3000, {test::item_level(kSword, 17)}},
        {t + 4000, {test::inventory_update({new_ring})}},
        {t + 5000, {test::inventory_update({rebound})}},
        {t + 6000, {test::slot_assignments(false, {{kSpare, 3}})}},
    });
    const auto views = test::replay_events(first, "boj-vybava");
    // One event per packet that changed something; the quiet minute adds none.
    ASSERT_EQ(views.size(), 7u);
    const json rows = json::array({{{"kod", 28}, {"nazev", "Damage Boost"}, {"hodnota", "12.5%"}},
                                   {{"kod", 317}, {"nazev", "Attack"}, {"hodnota", "480"}}});
    const json new_rows = json::array({{{"kod", 28}, {"nazev", "Damage Boost"}, {"hodnota", "13%"}},
                                       {{"kod", 317}, {"nazev", "Attack"}, {"hodnota", "480"}}});
    EXPECT_EQ(views[0], json::parse(R"({"postava":"Alena","server":2001,"sloty":[],"zmeny":[],"cislo":0})"));
    // The full inventory sets a starting point without changes.
    EXPECT_EQ(views[1]["sloty"], json::array({item_view(1, 110'100'001, 16, rows), item_view(2, 110'200'002, 3)}));
    EXPECT_EQ(views[1]["zmeny"], json::array());
    EXPECT_EQ(views[1]["cislo"], 1);

    const json changes = json::array({
        change(5, 3, "nasazeno", nullptr, item_view(3, 110'300'003, 0)),
        change(5, 2, "sundano", item_view(2, 110'400'004, 5), nullptr),
        change(5, 1, "sundano", item_view(1, 110'100'001, 17), nullptr),
        change(4, 1, "soulbind", item_view(1, 110'100'001, 17, rows), item_view(1, 110'100'001, 17, new_rows)),
        change(3, 2, "vymena", item_view(2, 110'200'002, 3), item_view(2, 110'400'004, 5)),
        change(3, 1, "nevyslo", item_view(1, 110'100'001, 17), item_view(1, 110'100'001, 17, rows)),
        change(2, 1, "vylepseno", item_view(1, 110'100'001, 16), item_view(1, 110'100'001, 17, rows)),
    });
    const json expected = {{"postava", "Alena"},
                           {"server", kServerWord},
                           {"sloty", json::array({item_view(3, 110'300'003, 0)})},
                           {"zmeny", changes},
                           {"cislo", 5}};
    EXPECT_EQ(views.back(), expected) << views.back().dump();

    // Only the files of the other trackers lie in the data folder.
    const std::set<std::string> known{"historie-boje.json", "svet.json",        "meny-inventar.json", "pety-sbirka.json",
                                      "buffy-pamet.json",   "buffy-predmety.json", "nahravky-boje"};
    for (const auto& entry : fs::directory_iterator(data()))
        EXPECT_TRUE(known.contains(entry.path().filename().string())) << entry.path();

    // The next process starts without equipment.
    test::ReplayOutput second = run({{t + 100'000, {own_record()}}});
    const auto again = test::replay_events(second, "boj-vybava");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], views[0]);
}

TEST_F(ReplayTrackers, PetCollectionFileIsInstalledByTheNextRun)
{
    // Pet 1 at level 2 with 10 souls toward level 3.
    auto collection = test::PayloadBuilder{}.zeros(4).varint(1).u32le(1).u32le(1).u32le(2).varint(1).u32le(1).u32le(10);
    test::ReplayOutput first = run({{kStartMs, {collection.message(144)}}});
    auto pets = test::replay_events(first, "boj-pety");
    ASSERT_FALSE(pets.empty());
    EXPECT_FALSE(pets.back()["z_pameti"].get<bool>());
    EXPECT_EQ(pets.back()["mam"], 1);
    EXPECT_EQ(file("pety-sbirka.json"), json::parse(R"({"1":[2,10]})"));

    // Three souls gained after the saved collection is installed add to it and rewrite the file.
    auto souls = test::PayloadBuilder{}.u8(1).u32le(1).u32le(3);
    test::ReplayOutput second = run({{kStartMs + 100'000, {}}, {kStartMs + 101'000, {souls.message(3472)}}});
    pets = test::replay_events(second, "boj-pety");
    ASSERT_GE(pets.size(), 2u);
    EXPECT_TRUE(pets.front()["znama"].get<bool>());
    EXPECT_TRUE(pets.front()["z_pameti"].get<bool>());
    EXPECT_EQ(pets.front()["mam"], 1);
    EXPECT_TRUE(pets.back()["z_pameti"].get<bool>());
    const json& recent = pets.back()["posledni"];
    ASSERT_EQ(recent.size(), 1u) << pets.back().dump();
    EXPECT_EQ(recent[0]["id"], 1);
    EXPECT_EQ(recent[0]["level"], 2);
    EXPECT_EQ(recent[0]["souly"], 13);
    EXPECT_EQ(file("pety-sbirka.json"), json::parse(R"({"1":[2,13]})"));

    // A run in which the collection does not change reads the file and leaves it alone.
    const std::string saved = "{\"1\": [2, 13]}\n";
    write_spaced("pety-sbirka.json", saved);
    test::ReplayOutput third = run({{kStartMs + 200'000, {}}});
    pets = test::replay_events(third, "boj-pety");
    ASSERT_FALSE(pets.empty());
    EXPECT_TRUE(pets.back()["z_pameti"].get<bool>());
    EXPECT_EQ(pets.back()["mam"], 1);
    EXPECT_EQ(text_of("pety-sbirka.json"), saved);
}

} // namespace
} // namespace zv
