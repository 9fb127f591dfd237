// Loading libraries by path: Npcap's place under the Windows folder and the
// loader's own texts when wpcap.dll or an entry point is missing.

#include "boj/zachyt/npcap_library.hpp"
#include "platforma/dynamicka_knihovna.hpp"
#include "platforma/knihovna_zachytu.hpp"

#include <windows.h>

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(CaptureLibrary, NpcapsOwnCopyUnderTheWindowsFolder)
{
    wchar_t old[MAX_PATH];
    DWORD had = GetEnvironmentVariableW(L"SystemRoot", old, MAX_PATH);
    struct Case {
        const wchar_t* system_root;
        std::string expected;
    };
    const Case cases[] = {
        {L"D:\\Win", "D:\\Win\\System32\\Npcap\\wpcap.dll"},
        {nullptr, "C:\\Windows\\System32\\Npcap\\wpcap.dll"},
        {L"", "C:\\Windows\\System32\\Npcap\\wpcap.dll"},
    };
    for (const auto& c : cases) {
        SetEnvironmentVariableW(L"SystemRoot", c.system_root);
        EXPECT_EQ(capture_library_paths(), std::vector<std::string>{c.expected});
    }
    SetEnvironmentVariableW(L"SystemRoot", had > 0 ? old : nullptr);
    EXPECT_EQ(capture_library_label(), "wpcap");
}

TEST(CaptureLibrary, AMissingWpcapGivesThePathAndTheLoadersText)
{
    // No Npcap in this system: the load fails, with no dialog box, and the
    // thread's error mode is left as it was.
    const UINT mode_before = GetThreadErrorMode();
    auto loaded = load_npcap_library();
    EXPECT_EQ(GetThreadErrorMode(), mode_before);
    ASSERT_FALSE(loaded.ok());
    const std::string& text = loaded.error().message;
    const std::string prefix = "kod:npcap_chybi|" + capture_library_paths().front() + ": ";
    ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
    EXPECT_GT(text.size(), prefix.size()) << text;

    auto direct = DynamicLibrary::open("C:\\nowhere\\wpcap.dll");
    ASSERT_FALSE(direct.ok());
    EXPECT_EQ(direct.error().os_code, ERROR_MOD_NOT_FOUND);
    EXPECT_FALSE(direct.error().message.empty());
}

TEST(CaptureLibrary, AMissingEntryPointIsNamedWithTheLoadersText)
{
    auto kernel = DynamicLibrary::open("kernel32.dll");
    ASSERT_TRUE(kernel.ok()) << kernel.error().message;
    EXPECT_TRUE(kernel.value().raw_symbol("GetTickCount").ok());
    auto missing = kernel.value().raw_symbol("zv_no_such_entry_point");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().os_code, ERROR_PROC_NOT_FOUND);
    EXPECT_FALSE(missing.error().message.empty());
}

} // namespace
} // namespace zv
