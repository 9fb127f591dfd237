/*
 * Checks how combat payloads become fight data: ids are normalised, names validated, and the
 * readers for appearing entities, buffs, character records and the hp block turn bytes into
 * optional results. Payloads are built field by field or by message builders, then parsed and
 * compared. Many cases turn on one distinction: some damage refuses the payload as a whole, while
 * other damage leaves a single field empty and keeps the rest.
 */
#include "boj/zpravy/normalizace.hpp"
#include "boj/zpravy/readers.hpp"

#include "podpora/combat_payloads.hpp"
#include "podpora/payload_builder.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zv {
namespace {

using test::PayloadBuilder;
using Bytes = std::vector<std::uint8_t>;

// Ids up to 1,000,000 pass unchanged. Above that the id is folded: 1,000,001 is 0xF4241 and
// becomes 0x4241 = 16,961. The last row shows more than a mask of the low 15 bits, which would
// give 1: bit 46 of the input comes back as bit 14.
TEST(Normalisation, EntityIds)
{
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> cases = {
        {0, 0}, {1'000'000, 1'000'000}, {1'000'001, 16'961}, {~0ULL, 0x7FFF}, {0x4000'0000'0001ULL, 0x4001}};
    for (auto [in, out] : cases)
        EXPECT_EQ(normalize_entity_id(in), out) << in;
}

// Seven-digit ids are kept. Nine-digit ids lose their last two digits, 123,456,789 to 123,456,700;
// those with six, eight or ten digits lose the last four, 1,234,567,891 to 1,234,560,000.
// 11,340,028 is an exception and stays whole, while its neighbour 11,340,029 is cut.
TEST(Normalisation, SkillIds)
{
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> cases = {
        {11'340'028, 11'340'028},       {1'234'567'891, 1'234'560'000}, {123'456'789, 123'456'700},
        {5'432'100, 5'432'100},         {1'000'000, 1'000'000},         {9'999'999, 9'999'999},
        {10'000'001, 10'000'000},       {99'999'999, 99'990'000},       {100'000'000, 100'000'000},
        {999'999'999, 999'999'900},     {999'999, 990'000},             {11'340'029, 11'340'000},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(normalize_skill_id(in), out) << in;
}

TEST(CharacterName, Table)
{
    // The limit of 16 counts characters, so the long Hangul name passes with more than 40 bytes. A
    // name of ASCII digits alone is refused, as are blanks and underscores. The Arabic-Indic
    // literal is split in two because a hex escape would otherwise swallow the following "a" as
    // another digit.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Ab1", true},
        {"1234", false},
        {"", false},
        {"abcdefghijklmnop", true},   // 16
        {"abcdefghijklmnopq", false}, // 17
        {"\xEA\xB0\x80\xEA\xB0\x81", true}, // Hangul letters
        {"\xEC\x95\x84\xEC\x9D\xB4\xEC\x98\xA8\xEA\xB0\x80\xEB\x82\x98\xEB\x8B\xA4\xEB\x9D\xBC\xEB\xA7\x88\xEB\xB0\x94"
         "\xEC\x82\xAC\xEC\x95\x84\xEC\x9E\x90\xEC\xB0\xA8\xEC\xB9\xB4\xED\x83\x80",
         true}, // 16 Hangul syllables, 48 bytes
        {"Kr\xC3\xA1l", true}, // Latin with an accent
        {"a b", false},
        {"a_b", false},
        {"a\xC3", false},             // truncated UTF-8
        {"\xD9\xA3" "a", true},       // Arabic-Indic digit is numeric
        {"\xE2\x85\xA0", true},       // Roman numeral one: a letter number
    };
    for (const auto& [name, ok] : cases)
        EXPECT_EQ(is_valid_character_name(name), ok) << name;
}

// Three varints are read and the middle one is dropped, yet it must be there: with two values the
// read fails.
TEST(EntityVarintPair, ReadsNormalisedEntityAndThirdValue)
{
    auto got = read_entity_varint_pair(PayloadBuilder{}.varint(1'000'001).varint(5).varint(77).build());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->first, 16'961u);
    EXPECT_EQ(got->second, 77u);
    EXPECT_FALSE(read_entity_varint_pair(PayloadBuilder{}.varint(1).varint(5).build()));
}

TEST(EntityAppear, MonsterWithTemplateGroupAndHpPair)
{
    const auto msg = test::monster_appears(4000, 2'000'001, std::pair{500u, 900u}, 1, 0x02);
    auto got = parse_entity_appear(msg.payload);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->entity, 4000u);
    EXPECT_EQ(got->kind, 1);
    EXPECT_EQ(got->template_id, 2'000'001u);
    EXPECT_EQ(got->group, 1);
    EXPECT_FALSE(got->name);
    EXPECT_FALSE(got->owner);
    ASSERT_TRUE(got->hp);
    EXPECT_EQ(got->hp->hp, 500u);
    EXPECT_EQ(got->hp->max, 900u);
}

// The owner id is above 1,000,000, so it is folded in the same way as an entity id; comparing it
// with the raw number would fail.
TEST(EntityAppear, NamedSummonCarriesOwner)
{
    const auto msg = test::named_appears(4100, "Wolf", 1'000'123, 3'000'000);
    auto got = parse_entity_appear(msg.payload);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->name, "Wolf");
    EXPECT_EQ(got->owner, normalize_entity_id(1'000'123));
    EXPECT_EQ(got->template_id, 3'000'000u);
    EXPECT_EQ(got->group, 0);
}

// The payloads have no name, so the kind decides: 29, 31, 93 and 95 allow an owner, 30 does not
// although the same bytes follow. The owner is the u32 right after 07 02 06.
TEST(EntityAppear, OwnerOnlyForNamesOrSummonKinds)
{
    for (std::uint8_t kind : {29, 31, 93, 95, 30}) {
        const auto payload = PayloadBuilder{}.varint(9).u8(kind).zeros(8).bytes({0x07, 0x02, 0x06}).u32le(55).build();
        auto got = parse_entity_appear(payload);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->owner.has_value(), kind != 30) << int(kind);
    }
    // Only the last 07 02 06 counts, even when its owner field does not fit.
    const auto last_short = PayloadBuilder{}.varint(9).u8(29).bytes({0x07, 0x02, 0x06}).u32le(55).bytes({0x07, 0x02, 0x06, 1}).build();
    // One byte follows the last marker where four are needed, and the reader does not fall back to
    // the earlier marker with owner 55.
    EXPECT_FALSE(parse_entity_appear(last_short)->owner);
    // An owner of 0 is reported as absent.
    const auto zero_owner = PayloadBuilder{}.varint(9).u8(29).bytes({0x07, 0x02, 0x06}).u32le(0).build();
    EXPECT_FALSE(parse_entity_appear(zero_owner)->owner);
}

// A payload that ends right after 00 01 is refused as a whole. With a length byte present but the
// name too short, 9 announced and 2 there, the entity is still returned without a name.
TEST(EntityAppear, FailuresAndInvalidNames)
{
    EXPECT_FALSE(parse_entity_appear(Bytes{}));
    EXPECT_FALSE(parse_entity_appear(PayloadBuilder{}.varint(300).build())); // no kind byte
    EXPECT_FALSE(parse_entity_appear(PayloadBuilder{}.varint(3).u8(0).bytes({0x00, 0x01}).build()));
    // A name that is not a character name counts as absent: no owner search, no-name template slots.
    const auto bad_name = PayloadBuilder{}.varint(3).u8(0).bytes({0x00, 0x01}).short_string("a b").u32le(2'000'000).build();
    auto got = parse_entity_appear(bad_name);
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->name);
    // The name runs past the end.
    got = parse_entity_appear(PayloadBuilder{}.varint(3).u8(0).bytes({0x00, 0x01, 9}).text("Ab").build());
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->name);
}

TEST(EntityAppear, TemplateCandidatesInOrder)
{
    // The first slot (kind + 5) out of range, the second (kind + 3) in range.
    const auto second = PayloadBuilder{}.varint(7).u8(1).u8(0).u8(0).u32le(4'000'000).u32le(1).build();
    EXPECT_EQ(parse_entity_appear(second)->template_id, 4'000'000u);
    // At offset 6 fewer than four bytes remain, and offset 4 reads 999,999 shifted by one byte,
    // 255,999,744, which is refused too. A missing template is reported as 0, not as a failure.
    const auto none = PayloadBuilder{}.varint(7).u8(1).zeros(3).u32le(999'999).build();
    EXPECT_EQ(parse_entity_appear(none)->template_id, 0u);
}

// The pair is found from behind: the pattern, 100 twice as u32, marks the end, the varint before
// it is the max and the one before that is the hp. Walking back relies on the top bit, which is
// set in all bytes of a varint but its last. The 70000 row takes three bytes per value and so
// tests the walk.
TEST(EntityAppear, HpPairRules)
{
    const Bytes mark{0x64, 0, 0, 0, 0x64, 0, 0, 0};
    struct Case {
        const char* name;
        Bytes payload;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> hp;
    };
    const std::vector<Case> cases = {
        {"max below hp", PayloadBuilder{}.varint(7).u8(1).varint(900).varint(500).bytes(mark).build(), std::nullopt},
        {"max zero", PayloadBuilder{}.varint(7).u8(1).varint(0).varint(0).bytes(mark).build(), std::nullopt},
        {"equal", PayloadBuilder{}.varint(7).u8(1).varint(70000).varint(70000).bytes(mark).build(), std::pair{70000ull, 70000ull}},
        // The pattern sits right after the entity's one-byte varint: the max is
        // then that byte and nothing stands before it.
        {"no varint before the max", PayloadBuilder{}.u8(7).bytes(mark).build(), std::nullopt},
        // Continuation bytes reaching back to offset 0 form the max; no hp before it.
        {"walk-back stops at offset 0", PayloadBuilder{}.bytes({0x85, 0x81, 0x02}).bytes(mark).build(), std::nullopt},
        {"max longer than ten bytes",
         PayloadBuilder{}.varint(7).u8(1).u8(5).bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}).bytes(mark).build(),
         std::nullopt},
        {"only the first pattern counts",
         PayloadBuilder{}.varint(7).u8(1).varint(0).varint(0).bytes(mark).varint(1).varint(2).bytes(mark).build(), std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = parse_entity_appear(c.payload);
        ASSERT_TRUE(got) << c.name;
        // Presence is asserted first, since the values below are read through the optional.
        ASSERT_EQ(got->hp.has_value(), c.hp.has_value()) << c.name;
        if (c.hp) {
            EXPECT_EQ(got->hp->hp, c.hp->first) << c.name;
            EXPECT_EQ(got->hp->max, c.hp->second) << c.name;
        }
    }
}

// The target is normalised like other entity ids. The duration is signed, so -1 must come back as
// -1 and not as a huge number.
TEST(BuffHeader, WithAndWithoutMarker)
{
    const auto with = test::buff_applied(1'000'001, 77, 1'500'000, 30'000, 12, true);
    auto got = read_buff_header_for_fight(with.payload, BuffMarker::With);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->target, 16'961u);
    EXPECT_EQ(got->instance, 77u);
    EXPECT_EQ(got->buff_id, 1'500'000u);
    EXPECT_EQ(got->duration_ms, 30'000);
    EXPECT_EQ(got->caster, 12u);

    const auto without = test::buff_applied(5, 6, 7, -1, 8, false);
    got = read_buff_header_for_fight(without.payload, BuffMarker::Without);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->duration_ms, -1);
    EXPECT_FALSE(read_buff_header_for_fight(without.payload, BuffMarker::With)); // its kind byte 0 is no marker
    // Every truncation fails.
    for (std::size_t cut = 0; cut < without.payload.size(); ++cut) {
        Bytes shorter(without.payload.begin(), without.payload.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(read_buff_header_for_fight(shorter, BuffMarker::Without)) << cut;
    }
}

// The server word and class code follow the name. When the rest is too short for them, the record
// is still returned with both left empty.
TEST(CharacterRecord, OwnCarriesServerWordAndClass)
{
    const auto msg = test::own_character(1'000'500, "Hrdina", 2017, 9);
    auto got = read_character_record(msg.payload, RecordOwner::Own);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->entity, normalize_entity_id(1'000'500));
    EXPECT_EQ(got->name, "Hrdina");
    EXPECT_EQ(got->server_word, 2017);
    EXPECT_EQ(got->class_code, 9u);

    // Without room for the server word both stay absent; the name still counts.
    const auto bare = PayloadBuilder{}.varint(5).zeros(4).u8(1).short_string("Hrdina").u8(1).build();
    got = read_character_record(bare, RecordOwner::Own);
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->server_word);
    EXPECT_FALSE(got->class_code);
}

// Unlike a missing server word, a bad flag, a bad name or a cut before the name refuses the whole
// record. The last payload ends before the flag byte is reached.
TEST(CharacterRecord, RejectsFlagNameAndTruncation)
{
    const std::vector<Bytes> bad = {
        PayloadBuilder{}.varint(5).zeros(4).u8(0).short_string("Hrdina").build(),  // flag bit 0 clear
        PayloadBuilder{}.varint(5).zeros(4).u8(1).u8(0).build(),                    // empty name
        PayloadBuilder{}.varint(5).zeros(4).u8(1).short_string("12345").build(),   // digits only
        PayloadBuilder{}.varint(5).zeros(4).u8(1).u8(6).text("Hrd").build(),       // name past the end
        PayloadBuilder{}.varint(5).zeros(3).build(),
    };
    for (const auto& payload : bad)
        EXPECT_FALSE(read_character_record(payload, RecordOwner::Other));
}

// Here the server word is not read at a fixed place but searched for in the hp block, so without
// that block it alone is missing.
TEST(CharacterRecord, OtherFindsServerWordInHpBlock)
{
    const auto msg = test::other_character(600, "Soupeř", 13, 3021);
    auto got = read_character_record(msg.payload, RecordOwner::Other);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->class_code, 13u);
    EXPECT_EQ(got->server_word, 3021);
    const auto no_block = test::other_character(600, "Soupeř", 13, std::nullopt);
    EXPECT_FALSE(read_character_record(no_block.payload, RecordOwner::Other)->server_word);
}

// The pattern is 100,000 twice as u32. A word after it counts when it appears again eight bytes
// later, or when it stands close before the FF run with 0x11 as the second byte after it. Even
// then it is dropped if it is out of range, as 999 is, or if no FF run follows.
TEST(HpBlock, CandidateRules)
{
    const Bytes mark{0xA0, 0x86, 0x01, 0x00, 0xA0, 0x86, 0x01, 0x00};
    struct Case {
        const char* name;
        Bytes payload;
        std::optional<std::uint16_t> word;
    };
    const std::vector<Case> cases = {
        {"paired word", PayloadBuilder{}.bytes(mark).u16le(2500).zeros(6).u16le(2500).zeros(2).u64le(~0ULL).build(), 2500},
        {"word right before the FF run with 0x11",
         PayloadBuilder{}.bytes(mark).u16le(2500).u8(0).u8(0x11).zeros(5).u64le(~0ULL).build(), 2500},
        {"unpaired word", PayloadBuilder{}.bytes(mark).u16le(2500).zeros(6).u16le(2501).zeros(2).u64le(~0ULL).build(),
         std::nullopt},
        {"out of range", PayloadBuilder{}.bytes(mark).u16le(999).zeros(6).u16le(999).zeros(2).u64le(~0ULL).build(),
         std::nullopt},
        {"no FF run", PayloadBuilder{}.bytes(mark).u16le(2500).zeros(6).u16le(2500).zeros(2).build(), std::nullopt},
        {"fewer than 8 bytes after the pattern", PayloadBuilder{}.bytes(mark).zeros(7).build(), std::nullopt},
        {"no pattern", PayloadBuilder{}.u16le(2500).zeros(6).u16le(2500).u64le(~0ULL).build(), std::nullopt},
        // The shifted word w' = u16 at x + 1 wins when it is paired nine bytes on.
        {"shifted word",
         PayloadBuilder{}.bytes(mark).bytes({0xC4, 0x09, 0x0A}).zeros(5).bytes({0xC4, 0x09, 0x0A}).u8(0).u64le(~0ULL).build(),
         0x0A09},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find_hp_block(c.payload, 0), c.word) << c.name;
}

TEST(HpBlock, CandidateAtTheEdgeOfThePayload)
{
    // A word two bytes before the FF run that ends the payload: its pairing
    // reads would run to the payload's end; the block gives none.
    const Bytes mark{0xA0, 0x86, 0x01, 0x00, 0xA0, 0x86, 0x01, 0x00};
    const Bytes payload = PayloadBuilder{}.bytes(mark).u16le(2500).u64le(~0ULL).build();
    // The word is at offset 8 of 18 bytes. Eight bytes on there is FF FF, which does not match,
    // and a u16 nine bytes on would need offset 18, one past the last byte.
    EXPECT_FALSE(find_hp_block(payload, 0));
    // A start offset beyond the payload gives no word instead of a read outside it.
    EXPECT_FALSE(find_hp_block(payload, payload.size() + 5));
}

} // namespace
} // namespace zv
