#include "platforma/thread_name.hpp"

#include <string>
#include <windows.h>

namespace zv::platforma {

void name_current_thread(std::string_view name)
{
    int length = MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide.data(), length);
    SetThreadDescription(GetCurrentThread(), wide.c_str());
}

} // namespace zv::platforma
