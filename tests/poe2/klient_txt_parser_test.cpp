/*
 * Checks how one line of the client log turns into at most one event and its JSON. The time and
 * the third field are read from the front of the line, then the text after the client marker's
 * closing bracket is matched against the known kinds of message; a line that matches none gives no
 * event, which is not an error. Parsing also moves the caller's reference time whenever the stamp
 * can be read. The fixture sets TZ to UTC so that the expected seconds are fixed. The last tests
 * cover splitting a text into lines and the small helpers.
 */
#include "poe2/klient_txt_parser.hpp"

#include "poe2/pomocne.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

// 2024/12/06 19:23:45 read as UTC.
constexpr std::int64_t stamp_utc = 1733513025;

struct LineCase {
    const char* what;
    std::string message; // everything after "] "
    // Left without its closing brace, which with_cas adds after the time.
    std::string expected; // JSON of the event without `cas`, "" for none
};

// The tick 123456789 is what the expected t values repeat. The level word is a parameter because
// DEBUG lines have to parse as well.
std::string line_with(std::string_view message, std::string_view level = "INFO")
{
    return "2024/12/06 19:23:45 123456789 3ef2 [" + std::string(level) + " Client 1234] " + std::string(message);
}

std::string with_cas(const std::string& json_without_cas)
{
    // The time is the last key in the JSON of these events, so one suffix serves each kind and the
    // comparison can be made on the exact text, key order included.
    return json_without_cas + ",\"cas\":" + std::to_string(stamp_utc) + "}";
}

class ParserInUtc : public ::testing::Test {
protected:
    // Under another zone the parsed times would differ from stamp_utc by that zone's offset.
    test::ScopedEnv m_tz{"TZ", "UTC"};
};

// Accepted forms stand next to near misses. A name with a space is refused for level-ups, deaths
// and whispers, while a class may contain spaces. A level has to fit 32 unsigned bits, so
// 4294967296 and -1 give no event. The global and trade chat rows quote a death and an area
// message yet give nothing, because a match has to hold from the start of the message.
TEST_F(ParserInUtc, EveryEventKindAndEveryWayALineFallsThrough)
{
    // An act comes from a code made of a capital G, digits and then an underscore: G12_town gives
    // 12, while G12 and G1x_1 give a null act but still an event. A scene is dropped when its name
    // is empty, (null), or Act and a space with nothing but digits after it, so Act 3a and
    // Actually remain zones. A whisper splits at its first colon and space, and later ones stay in
    // the text.
    const std::vector<LineCase> cases = {
        // level-ups
        {"level", ": Zerka (Sorceress) is now level 12",
            R"({"typ":"Level","postava":"Zerka","trida":"Sorceress","uroven":12,"t":123456789)"},
        {"class with spaces kept whole", ": Zerka (Blood Mage) is now level 3",
            R"({"typ":"Level","postava":"Zerka","trida":"Blood Mage","uroven":3,"t":123456789)"},
        {"level text trimmed, plus sign", ": Zerka (Ranger) is now level  +7  ",
            R"({"typ":"Level","postava":"Zerka","trida":"Ranger","uroven":7,"t":123456789)"},
        {"name with a space", ": Big Zerka (Sorceress) is now level 12", ""},
        {"level not a number", ": Zerka (Sorceress) is now level twelve", ""},
        {"level overflows 32 bits", ": Zerka (Sorceress) is now level 4294967296", ""},
        {"negative level", ": Zerka (Sorceress) is now level -1", ""},
        {"no ' (' in the head", ": Zerka(Sorceress) is now level 12", ""},
        {"head does not end with ')'", ": Zerka (Sorceress is now level 12", ""},
        {"empty class", ": Zerka () is now level 12", ""},
        {"empty name", ": (Sorceress) is now level 12", ""},
        {"no level marker", ": Zerka (Sorceress) reached level 12", ""},
        // deaths
        {"death", ": Zerka has been slain.", R"({"typ":"Smrt","postava":"Zerka")"},
        {"death of a name with a space is not tried as a level",
            ": Big Zerka (Sorceress) is now level 2 has been slain.", ""},
        {"death without a name", ": has been slain.", ""},
        // level-up voice line
        {"voice line", "No NPC found for CharacterAudioEvents response: Sorceress_LevelUpResponse_12",
            R"({"typ":"HlasLevelu","t":123456789)"},
        {"other voice line", "No NPC found for CharacterAudioEvents response: Sorceress_DeathResponse", ""},
        // generated areas
        {"area with act", "Generating level 15 area \"G3_2_1\" with seed 2890123",
            R"({"typ":"Oblast","kod":"G3_2_1","uroven":15,"akt":3)"},
        {"area with a two-digit act", "Generating level 70 area \"G12_town\" with seed 1",
            R"({"typ":"Oblast","kod":"G12_town","uroven":70,"akt":12)"},
        {"map area has no act", "Generating level 65 area \"MapCrypt\" with seed 1",
            R"({"typ":"Oblast","kod":"MapCrypt","uroven":65,"akt":null)"},
        {"no digits after G", "Generating level 2 area \"G_1\" with seed 1",
            R"({"typ":"Oblast","kod":"G_1","uroven":2,"akt":null)"},
        {"digits end the code", "Generating level 2 area \"G12\" with seed 1",
            R"({"typ":"Oblast","kod":"G12","uroven":2,"akt":null)"},
        {"lower-case g", "Generating level 2 area \"g1_1\" with seed 1",
            R"({"typ":"Oblast","kod":"g1_1","uroven":2,"akt":null)"},
        {"letter after the digits", "Generating level 2 area \"G1x_1\" with seed 1",
            R"({"typ":"Oblast","kod":"G1x_1","uroven":2,"akt":null)"},
        {"act number overflows", "Generating level 2 area \"G99999999999_1\" with seed 1",
            R"({"typ":"Oblast","kod":"G99999999999_1","uroven":2,"akt":null)"},
        {"empty code", "Generating level 2 area \"\" with seed 1",
            R"({"typ":"Oblast","kod":"","uroven":2,"akt":null)"},
        {"space before the level", "Generating level  15 area \"G1_1\" with seed 1", ""},
        {"code without closing quote", "Generating level 15 area \"G1_1 with seed 1", ""},
        {"code not quoted", "Generating level 15 area G1_1 with seed 1", ""},
        // scenes
        {"zone", "[SCENE] Set Source [Clearfell Encampment]", R"({"typ":"Zona","nazev":"Clearfell Encampment")"},
        {"act with digits and a letter", "[SCENE] Set Source [Act 3a]", R"({"typ":"Zona","nazev":"Act 3a")"},
        {"act without the space", "[SCENE] Set Source [Actually]", R"({"typ":"Zona","nazev":"Actually")"},
        {"act loading scene", "[SCENE] Set Source [Act 3]", ""},
        {"act alone", "[SCENE] Set Source [Act ]", ""},
        {"null scene", "[SCENE] Set Source [(null)]", ""},
        {"empty scene", "[SCENE] Set Source []", ""},
        {"scene not closed", "[SCENE] Set Source [Clearfell", ""},
        // whispers
        {"whisper, text with ': ' kept whole", "@From Trader_Bob: Hi, I'd like to buy your Orb: listed for 5 ex",
            R"({"typ":"Septani","od":"Trader_Bob","text":"Hi, I'd like to buy your Orb: listed for 5 ex")"},
        {"guild tag dropped", "@From <GLD> Trader_Bob: hi", R"({"typ":"Septani","od":"Trader_Bob","text":"hi")"},
        {"tag without '> ' is part of the name", "@From <GLD>Trader_Bob: hi",
            R"({"typ":"Septani","od":"<GLD>Trader_Bob","text":"hi")"},
        {"name trimmed, text not", "@From  Trader_Bob :  hi ", R"({"typ":"Septani","od":"Trader_Bob","text":" hi ")"},
        {"German", "@Von Händler: Hallo", R"({"typ":"Septani","od":"Händler","text":"Hallo")"},
        {"Russian", "@От кого Торговец: привет", R"({"typ":"Septani","od":"Торговец","text":"привет")"},
        {"Korean", "@수신 상인: 안녕", R"({"typ":"Septani","od":"상인","text":"안녕")"},
        {"text needing escapes", "@From Bob: say \"hi\" \\o/",
            R"({"typ":"Septani","od":"Bob","text":"say \"hi\" \\o/")"},
        {"whisper name with a space", "@From Trader Bob: hi", ""},
        {"whisper with an empty name", "@From : hi", ""},
        {"whisper with only a tag", "@From <GLD> : hi", ""},
        {"whisper without ': '", "@From Trader_Bob hi", ""},
        {"outgoing whisper", "@To Trader_Bob: hi", ""},
        // other chat and noise
        {"global chat", "#Zerka: : Zerka has been slain.", ""},
        {"trade chat", "$Zerka: Generating level 15 area \"G1_1\"", ""},
        {"empty message", "", ""},
        {"unrelated message", "Connecting to instance server at 1.2.3.4:6112", ""},
    };

    for (const LineCase& c : cases) {
        // Starts from 0 in each row, so the check at the end of the loop shows that this very line
        // moved it.
        std::int64_t reference = 0;
        std::optional<Poe2Event> event = parse_client_txt_line(line_with(c.message), reference);
        if (c.expected.empty()) {
            // The streamed text is evaluated only when the check fails, which is when there is an
            // event to dereference.
            EXPECT_FALSE(event.has_value()) << c.what << ": " << poe2_event_json(*event);
        } else {
            // Has to end the test on failure, since the next check dereferences the event.
            ASSERT_TRUE(event.has_value()) << c.what;
            EXPECT_EQ(poe2_event_json(*event), with_cas(c.expected)) << c.what;
        }
        // The stamp is read whether or not the message yields an event, so the reference moves in
        // the rows without one too.
        EXPECT_EQ(reference, stamp_utc) << c.what;
    }
}

TEST_F(ParserInUtc, DebugLinesCountLikeInfoLines)
{
    std::int64_t reference = 0;
    auto event = parse_client_txt_line(line_with(": Zerka has been slain.", "DEBUG"), reference);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(poe2_event_json(*event), with_cas(R"({"typ":"Smrt","postava":"Zerka")"));
}

TEST_F(ParserInUtc, TheClientMarkerAndTheBracketAreRequired)
{
    // Each line breaks one part: the word Client, the space after the closing bracket, the space
    // after Client, or the whole prefix.
    const std::vector<std::string> lines = {
        "2024/12/06 19:23:45 123 3ef2 [INFO Klient 1234] : Zerka has been slain.",
        "2024/12/06 19:23:45 123 3ef2 [INFO Client 1234]: Zerka has been slain.",
        "2024/12/06 19:23:45 123 3ef2 [INFO Client] : Zerka has been slain.",
        ": Zerka has been slain.",
    };
    for (const std::string& line : lines) {
        std::int64_t reference = 0;
        EXPECT_FALSE(parse_client_txt_line(line, reference).has_value()) << line;
    }
}

TEST_F(ParserInUtc, ThirdFieldBecomesT)
{
    struct Case {
        std::string tick;
        std::uint64_t t;
    };
    // The tick may carry a plus sign and has to fit 64 unsigned bits: 18446744073709551615 is the
    // largest, and one more gives 0. An unreadable tick costs the event its t, not its existence.
    const std::vector<Case> cases = {
        {"987654321", 987654321},
        {"+42", 42},
        {"18446744073709551615", 18446744073709551615ull},
        {"18446744073709551616", 0},
        {"12a", 0},
        {"-", 0},
        {"+", 0},
        {"-5", 0},
    };
    for (const Case& c : cases) {
        std::int64_t reference = 0;
        // A level-up is used because its event carries t; a death has no such field.
        auto event = parse_client_txt_line(
            "2024/12/06 19:23:45 " + c.tick + " 3ef2 [INFO Client 1] : Zerka (Monk) is now level 2", reference);
        ASSERT_TRUE(event.has_value()) << c.tick;
        EXPECT_EQ(std::get<Poe2Level>(*event).t, c.t) << c.tick;
    }

    // No date in front: no time, and the third field is no number.
    std::int64_t reference = 0;
    // The marker and the bracket are enough for an event. Split at white space, the third field
    // here is the bracket itself.
    auto event = parse_client_txt_line("x Client ] : Zerka (Monk) is now level 2", reference);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(std::get<Poe2Level>(*event).t, 0u);
    EXPECT_EQ(std::get<Poe2Level>(*event).cas, 0);
}

TEST_F(ParserInUtc, UnreadableTimeGivesZeroAndKeepsTheReference)
{
    // The stamp is made of the first two fields. In the last entry these are the date joined to
    // the time by a T, and the x, which together form no time.
    const std::vector<std::string> stamps = {
        "2024-12-06 19:23:45", "2024/12/06 25:00:00", "2023/02/29 10:00:00", "2024/12/06T19:23:45 x",
    };
    for (const std::string& stamp : stamps) {
        std::int64_t reference = 777;
        auto event = parse_client_txt_line(stamp + " 1 3ef2 [INFO Client 1] : Zerka has been slain.", reference);
        ASSERT_TRUE(event.has_value()) << stamp;
        // The event survives with time 0. Since 777 stays in place, the next line is still judged
        // against the last time that could be read.
        EXPECT_EQ(std::get<Poe2Smrt>(*event).cas, 0) << stamp;
        EXPECT_EQ(reference, 777) << stamp;
    }
}

TEST_F(ParserInUtc, FieldsSplitAtUnicodeWhiteSpace)
{
    // Both characters take several bytes in UTF-8, so splitting at ASCII spaces would miss them:
    // date, time and tick would fuse into one field, and both the time and t would come out as 0.
    std::int64_t reference = 0;
    // A no-break space between date and time, an ideographic space before the tick.
    auto event = parse_client_txt_line(
        "2024/12/06\u00A019:23:45\u3000+5 3ef2 [INFO Client 1] : Zerka (Monk) is now level 2", reference);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(std::get<Poe2Level>(*event).cas, stamp_utc);
    EXPECT_EQ(std::get<Poe2Level>(*event).t, 5u);
}

TEST_F(ParserInUtc, TextSplitsIntoLinesWithoutTheirEndings)
{
    // The empty lines and the garbage line drop out without an event, and the last line counts
    // although no line feed follows it. A is followed by both ending characters, so a carriage
    // return left on the line would cost its death event.
    std::string text = line_with(": A has been slain.") + "\r\n" + "\n" + "\r\n" + line_with(": B has been slain.")
        + "\n" + "garbage line\n" + line_with("[SCENE] Set Source [Hideout]");
    std::int64_t reference = 0;
    std::vector<Poe2Event> events = parse_client_txt_lines(text, reference);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(std::get<Poe2Smrt>(events[0]).postava, "A");
    EXPECT_EQ(std::get<Poe2Smrt>(events[1]).postava, "B");
    EXPECT_EQ(std::get<Poe2Zona>(events[2]).nazev, "Hideout");

    // A carriage return without its line feed stays part of the line, so the scene is not closed.
    EXPECT_TRUE(parse_client_txt_lines(line_with("[SCENE] Set Source [Hideout]\r"), reference).empty());
    EXPECT_TRUE(parse_client_txt_lines("", reference).empty());
}

TEST(Poe2Helpers, ActFromAreaCodeAndDecimalParsing)
{
    EXPECT_EQ(act_from_area_code("G1_1"), 1u);
    EXPECT_EQ(act_from_area_code("G007_x"), 7u);
    // This is the largest act that fits 32 bits. Leading zeros do no harm, as 007 gives 7 above.
    EXPECT_EQ(act_from_area_code("G4294967295_"), 4294967295u);
    // G+1_1 fails although parse_u32_decimal accepts a plus sign, so the digits have to be checked
    // on their own and not just handed to the number parser.
    for (std::string_view code : {"", "G", "G_", "G1", "H1_1", "G+1_1", "G 1_1", "1_1"})
        EXPECT_FALSE(act_from_area_code(code).has_value()) << code;

    EXPECT_EQ(parse_u32_decimal("0"), 0u);
    EXPECT_EQ(parse_u32_decimal("+4294967295"), 4294967295u);
    // Spaces are refused here, so a caller has to trim first; that is how the level text with +7
    // in the table above still gives 7.
    for (std::string_view text : {"", "+", "-", "-1", "4294967296", "1 ", " 1", "1e3", "++1"})
        EXPECT_FALSE(parse_u32_decimal(text).has_value()) << text;

    // Empty text contains no non-digit. A caller that needs at least one digit must therefore not
    // rely on this check alone.
    EXPECT_FALSE(has_non_digit(""));
    EXPECT_FALSE(has_non_digit("0123"));
    EXPECT_TRUE(has_non_digit("12a"));

    // The split is at the first quote, which belongs to neither part; later quotes stay in the
    // second part.
    auto parts = split_at_quote("abc\"def\"g");
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->first, "abc");
    EXPECT_EQ(parts->second, "def\"g");
    EXPECT_FALSE(split_at_quote("no quote").has_value());
}

} // namespace
} // namespace zv
