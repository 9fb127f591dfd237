/*
 * Builds a task definition in two stages. task_definition fills a fixed template with escaped
 * values and yields UTF-8 text; utf16le_with_bom then turns such text into the bytes to be
 * written. The prolog names UTF-16, so the text agrees with its own declaration only after the
 * second stage.
 */
#include "spusteni/uloha_xml.hpp"

#include "spolecne/unicode.hpp"
#include "spolecne/utf8.hpp"

namespace zv {

std::string xml_escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Bytes of multi-byte UTF-8 characters never equal these ASCII characters, so going byte by
    // byte keeps them whole. Each input byte is seen once, so the ampersand of an added entity is
    // not escaped again: "a&b<c" grows from 5 characters to 12.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string task_user(const std::optional<std::string>& domain, const std::optional<std::string>& user)
{
    std::string name = user.value_or("");
    if (domain && !domain->empty())
        return *domain + "\\" + name;
    return name;
}

std::string task_definition(std::string_view user, std::string_view command, std::string_view arguments)
{
    // The same escaped name goes into the trigger and the principal, so the task waits for this
    // user's logon and also runs as this user.
    const std::string u = xml_escape(user);
    std::string t;
    t += "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n";
    t += "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n";
    t += "  <RegistrationInfo><Description>ZV App: spuštění s Windows</Description></RegistrationInfo>\n";
    // PT10S is an ISO 8601 duration: the task starts ten seconds after logon.
    t += "  <Triggers><LogonTrigger><Enabled>true</Enabled><UserId>" + u +
         "</UserId><Delay>PT10S</Delay></LogonTrigger></Triggers>\n";
    t += "  <Principals><Principal id=\"Autor\"><UserId>" + u +
         "</UserId><LogonType>InteractiveToken</LogonType><RunLevel>HighestAvailable</RunLevel></Principal>"
         "</Principals>\n";
    t += "  <Settings>\n";
    t += "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n";
    t += "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n";
    t += "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n";
    // A zero duration means no time limit; under the scheduler's default the program would be
    // stopped after three days.
    t += "    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>\n";
    t += "    <AllowHardTerminate>true</AllowHardTerminate>\n";
    t += "    <StartWhenAvailable>false</StartWhenAvailable>\n";
    t += "    <Enabled>true</Enabled>\n";
    t += "    <Priority>7</Priority>\n";
    t += "  </Settings>\n";
    // Context has to repeat the principal's id from above, as it ties the action to the account
    // and run level given there.
    t += "  <Actions Context=\"Autor\"><Exec><Command>" + xml_escape(command) + "</Command><Arguments>" +
         xml_escape(arguments) + "</Arguments></Exec></Actions>\n";
    t += "</Task>\n";
    return t;
}

std::string utf16le_with_bom(std::string_view utf8)
{
    std::string out = "\xFF\xFE";
    auto put = [&](char32_t unit) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>((unit >> 8) & 0xFF);
    };
    auto points = decode_utf8(utf8_lossy(utf8));
    if (!points)
        return out;
    for (char32_t c : *points) {
        // Code points above U+FFFF take two units. U+1F600 less 0x10000 is 0xF600; its upper bits
        // 0x3D give 0xD83D, its lower ten bits 0x200 give 0xDE00, so the bytes are 3D D8 00 DE.
        if (c > 0xFFFF) {
            c -= 0x10000;
            put(0xD800 + (c >> 10));
            put(0xDC00 + (c & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

} // namespace zv
