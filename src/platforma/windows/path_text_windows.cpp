/*
 * Converts paths between UTF-16 and UTF-8 and builds a text key for comparing them. Each
 * conversion calls the system twice, first for the length and then for the text. The lengths are
 * passed explicitly, so no terminator is counted and empty text stays empty.
 */
#include "platforma/path_text.hpp"

#include "spolecne/utf8.hpp"

#include <windows.h>

namespace zv::platforma {

// With flags 0, malformed UTF-8 is replaced by U+FFFD instead of failing.
std::filesystem::path path_from_utf8(std::string_view text)
{
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return std::filesystem::path(wide);
}

std::string path_to_text(const std::filesystem::path& path)
{
    const std::wstring& wide = path.native();
    // Without WC_ERR_INVALID_CHARS an unpaired surrogate turns into U+FFFD.
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr, nullptr);
    return text;
}

std::optional<std::string> unicode_file_name(const std::filesystem::path& path)
{
    const std::wstring wide = path.filename().native();
    // Checked first because path_to_text would replace a lone surrogate, and the result would name
    // a different file.
    if (!is_valid_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size())))
        return std::nullopt;
    return path_to_text(std::filesystem::path(wide));
}

// Folds letter case only and never looks at the disk: "C:\A.TXT" and "c:\a.txt" give one key, but
// "x\..\a.txt" and "a.txt" give two.
std::string path_identity(const std::filesystem::path& path)
{
    std::wstring wide = path.native();
    if (!wide.empty()) {
        // The invariant locale keeps the key the same whatever language the user has set. If the
        // mapping fails, the path keeps its case.
        int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(), static_cast<int>(wide.size()),
            nullptr, 0, nullptr, nullptr, 0);
        if (length > 0) {
            std::wstring lower(static_cast<std::size_t>(length), L'\0');
            LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(), static_cast<int>(wide.size()),
                lower.data(), length, nullptr, nullptr, 0);
            wide = std::move(lower);
        }
    }
    return path_to_text(std::filesystem::path(wide));
}

} // namespace zv::platforma
