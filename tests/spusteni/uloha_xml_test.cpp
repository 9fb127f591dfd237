/*
 * Compares the generated task definition and its UTF-16 form with exact expected text. The pieces
 * are checked in the order in which they build on each other: escaping, the user name, the whole
 * document, then the encoding of the finished text.
 */
#include "spusteni/uloha_xml.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(TaskXml, EscapesTheFourSpecialCharactersOnceAndLeavesApostrophes)
{
    struct Case {
        std::string in, out;
    };
    // Input that looks escaped already is escaped again, so "&amp;" becomes "&amp;amp;" and reads
    // back as the original. The ampersands that escaping itself adds must not be escaped a second
    // time.
    for (const Case& c : std::vector<Case>{{"a&b", "a&amp;b"},
                                           {"&amp;", "&amp;amp;"},
                                           {"<x y=\"1\">", "&lt;x y=&quot;1&quot;&gt;"},
                                           {"it's", "it's"},
                                           {"", ""}})
        EXPECT_EQ(xml_escape(c.in), c.out) << c.in;
}

TEST(TaskXml, UserIsDomainBackslashNameOnlyWithANonEmptyDomain)
{
    EXPECT_EQ(task_user("WORKGROUP", "jan"), "WORKGROUP\\jan");
    EXPECT_EQ(task_user("", "jan"), "jan");
    EXPECT_EQ(task_user(std::nullopt, "jan"), "jan");
    // A given domain keeps its backslash even when the name is missing.
    EXPECT_EQ(task_user("WORKGROUP", std::nullopt), "WORKGROUP\\");
    EXPECT_EQ(task_user(std::nullopt, std::nullopt), "");
}

TEST(TaskXml, DefinitionIsTheExactDocumentWithEscapedValues)
{
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
        "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
        "  <RegistrationInfo><Description>ZV App: spuštění s Windows</Description></RegistrationInfo>\n"
        "  <Triggers><LogonTrigger><Enabled>true</Enabled><UserId>WORKGROUP\\jan</UserId><Delay>PT10S</Delay>"
        "</LogonTrigger></Triggers>\n"
        "  <Principals><Principal id=\"Autor\"><UserId>WORKGROUP\\jan</UserId><LogonType>InteractiveToken"
        "</LogonType><RunLevel>HighestAvailable</RunLevel></Principal></Principals>\n"
        "  <Settings>\n"
        "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n"
        "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n"
        "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n"
        "    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>\n"
        "    <AllowHardTerminate>true</AllowHardTerminate>\n"
        "    <StartWhenAvailable>false</StartWhenAvailable>\n"
        "    <Enabled>true</Enabled>\n"
        "    <Priority>7</Priority>\n"
        "  </Settings>\n"
        "  <Actions Context=\"Autor\"><Exec><Command>C:\\Hry &amp; co\\zv-app.exe</Command>"
        "<Arguments>--skryte</Arguments></Exec></Actions>\n"
        "</Task>\n";
    // The user appears twice, in the trigger and in the principal. The ampersand of the path is
    // escaped while its backslashes stay.
    EXPECT_EQ(task_definition(task_user("WORKGROUP", "jan"), "C:\\Hry & co\\zv-app.exe", k_task_arguments),
              expected);
    std::string plain = task_definition(task_user("", "jan"), "C:\\zv.exe", k_task_arguments);
    EXPECT_NE(plain.find("<UserId>jan</UserId><Delay>"), std::string::npos);
    EXPECT_NE(plain.find("<UserId>jan</UserId><LogonType>"), std::string::npos);
    // Lines end in a bare line feed, also in the document meant for Windows.
    EXPECT_EQ(plain.find('\r'), std::string::npos);
}

TEST(TaskXml, Utf16StartsWithTheMarkAndPairsCharactersAboveTheBasicPlane)
{
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes; a plain literal would end at the first one.
    EXPECT_EQ(utf16le_with_bom("<?"), "\xFF\xFE<\0?\0"s);
    // U+0161 is stored low byte first, as 61 01.
    EXPECT_EQ(utf16le_with_bom("š"), "\xFF\xFE\x61\x01"s);
    // 1F600 less 10000 is F600. Its upper ten bits, 3D, give D83D and its lower ten, 200, give
    // DE00.
    EXPECT_EQ(utf16le_with_bom("\xF0\x9F\x98\x80"), "\xFF\xFE\x3D\xD8\x00\xDE"s) << "U+1F600 as D83D DE00";
    // The literal is split because the letter a would otherwise be read as another hex digit of
    // the escape.
    EXPECT_EQ(utf16le_with_bom("a\xFF"), "\xFF\xFE" "a\0\xFD\xFF"s) << "an invalid byte becomes U+FFFD";
    EXPECT_EQ(utf16le_with_bom(""), "\xFF\xFE"s);
}

} // namespace
} // namespace zv
