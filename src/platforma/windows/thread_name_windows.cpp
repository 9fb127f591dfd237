#include "platforma/thread_name.hpp"

#include "platforma/windows/text_windows.hpp"

namespace zv::platforma {

void name_current_thread(std::string_view name)
{
    // SetThreadDescription came with Windows 10 1607; older systems lack the
    // entry point, so it is looked up rather than linked.
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const SetDescription set_description = [] {
        HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        FARPROC address = kernel != nullptr ? GetProcAddress(kernel, "SetThreadDescription") : nullptr;
        return reinterpret_cast<SetDescription>(reinterpret_cast<void*>(address));
    }();
    if (set_description == nullptr)
        return;
    std::wstring wide = zv::windows::to_wide(name);
    set_description(GetCurrentThread(), wide.c_str());
}

} // namespace zv::platforma
