// The firewall tool is run without a console, its arguments reach it one by
// one, and both of its outputs are drained. A stand-in netsh.exe answers here.

#include "platforma/firewall.hpp"
#include "platforma/windows/child_process_windows.hpp"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zv {
namespace {

// Sets one variable of this process for a scope, then puts the old value back or removes the
// variable if there was none.
class EnvironmentValue {
public:
    EnvironmentValue(const wchar_t* name, const std::wstring& value) : m_name(name)
    {
        // Without a buffer the call returns the size including the terminating null, or 0 when the
        // variable is not set. The second call returns the length without the null: "abc" gives 4,
        // then 3, and the outer resize drops the null.
        DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
        if (n > 0) {
            m_old.resize(n);
            m_old.resize(GetEnvironmentVariableW(name, m_old.data(), n));
            m_had = true;
        }
        SetEnvironmentVariableW(name, value.c_str());
    }
    // A null value removes the variable, while an empty string would not stand for "was not set".
    ~EnvironmentValue() { SetEnvironmentVariableW(m_name, m_had ? m_old.c_str() : nullptr); }
    // A copy would restore the old value a second time, at the end of its own scope.
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    const wchar_t* m_name;
    std::wstring m_old;
    bool m_had = false;
};

// The build's folder as Windows sees it (under wine, on the drive that maps /).
std::wstring tool_folder() { return std::filesystem::absolute(ZV_TEST_TOOL_DIR).make_preferred().wstring(); }

// A blank line becomes an empty string, so "a\n\nb\n" gives "a", "" and "b". That is how an empty
// argument shows up in the tool's output.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

TEST(FirewallTool, EachArgumentArrivesWholeAndTheOutputComesBack)
{
    EnvironmentValue path(L"PATH", tool_folder());
    // Besides plain words these hold what command-line quoting must get right: spaces, quotes,
    // backslashes before a quote or at the end, an empty argument and a tab. None holds a newline,
    // because the output is compared line by line.
    const std::vector<std::string> arguments = {
        "advfirewall", "firewall", "add", "rule",
        "name=ZV App (čtení hry)",
        "description=ZV App: příchozí kopie TCP paketů pro pasivní čtení AION 2 (DPS metr).",
        "dir=in",
        "program=C:\\Program Files\\ZV App\\zv-app.exe",
        "ends with a backslash\\",
        "a \"quoted\" word",
        "back\\\\\"slash",
        "",
        "tab\there",
    };
    auto ran = run_firewall_tool(arguments);
    ASSERT_TRUE(ran.ok()) << ran.error().display();
    EXPECT_EQ(ran.value().exit_code, 0);
    EXPECT_EQ(lines_of(ran.value().standard_output), arguments);
}

TEST(FirewallTool, TheExitCodeComesBack)
{
    EnvironmentValue path(L"PATH", tool_folder());
    EnvironmentValue code(L"ZV_FAKE_TOOL_EXIT", L"1");
    auto ran = run_firewall_tool({"advfirewall", "firewall", "delete", "rule", "name=x"});
    // A tool that ran and exited with 1 is still an ok result; the code is handed to the caller to
    // judge.
    ASSERT_TRUE(ran.ok()) << ran.error().display();
    EXPECT_EQ(ran.value().exit_code, 1);
}

TEST(FirewallTool, AToolInTheWorkingFolderOrARelativeEntryIsNotRun)
{
    wchar_t old_folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, old_folder);
    ASSERT_TRUE(SetCurrentDirectoryW(tool_folder().c_str()));
    {
        EnvironmentValue path(L"PATH", L".;nastroje");
        auto ran = run_firewall_tool({"advfirewall"});
        EXPECT_FALSE(ran.ok());
    }
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    SetCurrentDirectoryW(old_folder);
}

TEST(FirewallTool, TheRuleNamesTheRunningProgram)
{
    EXPECT_TRUE(firewall_rule_needed());
    auto program = firewall_program_path();
    ASSERT_TRUE(program.ok());
    EXPECT_TRUE(program.value().ends_with("firewall_windows_test.exe")) << program.value();
}

// The quoting checked against the system's own command-line splitter.
TEST(CommandLine, TheSystemSplitsItBackIntoTheSameArguments)
{
    // Backslashes are special only in front of a quote. The argument ending in two backslashes has
    // a space and needs quotes, so its two must be written as four, or the closing quote would be
    // read wrongly.
    const std::vector<std::wstring> arguments = {
        L"plain", L"two words", L"", L"\"", L"\\", L"a\\b\\c", L"trailing\\", L"trailing two\\\\",
        L"\\\"", L"x\\\\\"y", L"tab\tand\nline", L"čeština ✓",
    };
    std::wstring line = windows::command_line(L"C:\\Program Files\\tool.exe", arguments);
    int count = 0;
    // The first word is taken as the program name under simpler rules, so it is checked on its own
    // and the arguments start at index 1.
    wchar_t** split = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(count, static_cast<int>(arguments.size()) + 1) << std::string(line.begin(), line.end());
    EXPECT_EQ(std::wstring(split[0]), L"C:\\Program Files\\tool.exe");
    for (std::size_t i = 0; i < arguments.size(); ++i)
        EXPECT_EQ(std::wstring(split[i + 1]), arguments[i]) << i;
    // The array and its strings are one block, released by this single call.
    LocalFree(split);
}

} // namespace
} // namespace zv
