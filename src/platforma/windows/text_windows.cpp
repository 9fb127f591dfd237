/*
 * Converts between UTF-8 and the system's UTF-16 and turns system error codes into readable
 * errors. Each conversion asks for the length first and then fills a string of just that size.
 * Error texts take the same way to UTF-8 before they are put into an Error.
 */
#include "platforma/windows/text_windows.hpp"

namespace zv::windows {

std::wstring to_wide(std::string_view text)
{
    // The system call rejects a length of zero, so empty text is answered here.
    if (text.empty())
        return {};
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

namespace {

std::optional<std::string> convert(std::wstring_view text, DWORD flags)
{
    if (text.empty())
        return std::string();
    int length = WideCharToMultiByte(CP_UTF8, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
        nullptr);
    // With WC_ERR_INVALID_CHARS an unpaired surrogate makes the measuring call return 0, which
    // ends here as nullopt.
    if (length <= 0)
        return std::nullopt;
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, flags, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

} // namespace

std::string to_utf8(std::wstring_view text) { return convert(text, 0).value_or(std::string()); }

std::optional<std::string> to_utf8_strict(std::wstring_view text) { return convert(text, WC_ERR_INVALID_CHARS); }

std::string system_error_text(DWORD code)
{
    wchar_t* buffer = nullptr;
    // The system allocates the buffer, so it must go back through LocalFree. Inserts such as %1
    // stay as written, because no arguments are passed for them.
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer != nullptr) {
        // "Access is denied.\r\n" becomes "Access is denied."
        while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' || buffer[length - 1] == L' '))
            --length;
        text = to_utf8(std::wstring_view(buffer, length));
    }
    if (buffer != nullptr)
        LocalFree(buffer);
    return text;
}

Error os_error(DWORD code)
{
    std::string text = system_error_text(code);
    if (text.empty())
        text = "Windows error " + std::to_string(code);
    return Error::from_os(static_cast<int>(code), text);
}

} // namespace zv::windows
