#include "platforma/dynamicka_knihovna.hpp"

#include "platforma/windows/text_windows.hpp"

namespace zv {

namespace {

Error loader_error(DWORD code, const char* fallback)
{
    std::string text = windows::system_error_text(code);
    return Error{ErrorKind::NotFound, static_cast<int>(code), text.empty() ? std::string(fallback) : text};
}

// No "insert a disk" or "entry point not found" dialog box for this thread
// while a library loads; the failure comes back as a value instead.
class QuietErrorMode {
public:
    QuietErrorMode() { SetThreadErrorMode(SEM_FAILCRITICALERRORS, &m_previous); }
    ~QuietErrorMode() { SetThreadErrorMode(m_previous, nullptr); }
    QuietErrorMode(const QuietErrorMode&) = delete;
    QuietErrorMode& operator=(const QuietErrorMode&) = delete;

private:
    DWORD m_previous = 0;
};

} // namespace

Result<DynamicLibrary> DynamicLibrary::open(const std::string& path)
{
    std::wstring wide = windows::to_wide(path);
    HMODULE handle = nullptr;
    DWORD code = ERROR_SUCCESS;
    {
        QuietErrorMode quiet;
        // With a full path the library's own folder is searched for its
        // dependencies, not the program's.
        handle = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (handle == nullptr)
            code = GetLastError();
    }
    if (handle == nullptr)
        return loader_error(code, "cannot be loaded");
    return DynamicLibrary(handle);
}

void DynamicLibrary::close_native(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

Result<void*> DynamicLibrary::raw_symbol(const char* name) const
{
    FARPROC address = GetProcAddress(static_cast<HMODULE>(m_handle), name);
    if (address == nullptr)
        return loader_error(GetLastError(), "symbol not found");
    return reinterpret_cast<void*>(address);
}

} // namespace zv
