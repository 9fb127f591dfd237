#include "platforma/prostredi.hpp"

#include "platforma/windows/text_windows.hpp"

namespace zv {

std::optional<std::string> environment_variable(std::string_view name)
{
    std::wstring wide_name = windows::to_wide(name);
    std::wstring value(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        DWORD n = GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (n == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND)
                return std::nullopt;
            return std::string();
        }
        if (n < value.size()) {
            value.resize(n);
            break;
        }
        value.resize(n); // n counts the terminator when the buffer was short
    }
    // A value that is not valid UTF-16 has no UTF-8 form; it counts as unset,
    // so callers fall back to their defaults.
    return windows::to_utf8_strict(value);
}

} // namespace zv
