/*
 * Turns a page's name and JSON text into a new file in a given folder. save_export drives the
 * rest: it checks the size, makes the folder, has export_stem clean the name, swaps a device name
 * for the default stem, and then tries the numbered names from export_file_name until one can be
 * created. Nothing is remembered between calls; what the folder already holds decides which number
 * is reached.
 */
#include "prikazy/export_souboru.hpp"

#include "platforma/novy_soubor.hpp"
#include "spolecne/chybove_texty.hpp"
#include "spolecne/unicode.hpp"

#include <array>

namespace zv {

namespace {

constexpr std::string_view k_extension = ".json";

std::string_view without_trailing_json(std::string_view s)
{
    // Loops so that "a.json.json" comes down to "a"; the match is case-sensitive, so "a.JSON"
    // stays whole.
    while (s.ends_with(k_extension))
        s.remove_suffix(k_extension.size());
    return s;
}

std::string_view without_dots(std::string_view s)
{
    while (!s.empty() && s.front() == '.')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == '.')
        s.remove_suffix(1);
    return s;
}

bool kept(char32_t c)
{
    return is_alphanumeric(c) || c == U' ' || c == U'-' || c == U'.' || c == U'_';
}

} // namespace

std::string export_stem(std::string_view nazev)
{
    std::string_view name = without_trailing_json(trim_white_space(nazev));
    std::string filtered;
    // The pages send JSON strings, so the text is valid UTF-8; anything else keeps nothing.
    if (auto points = decode_utf8(name)) {
        // Counts code points, not bytes, so a multi-byte letter uses one of the 60 places and is
        // never cut in half.
        std::size_t count = 0;
        for (char32_t c : *points) {
            if (!kept(c))
                continue;
            append_utf8(filtered, c);
            if (++count == k_export_stem_chars)
                break;
        }
    }
    // Filtering and the cut can leave new blanks or dots at the ends, as "a. ?" leaves "a. ",
    // hence the second trim.
    std::string stem(without_dots(trim_white_space(filtered)));
    return stem.empty() ? std::string(k_export_default_stem) : stem;
}

bool is_device_name(std::string_view stem)
{
    std::string_view base = stem.substr(0, stem.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    std::string upper;
    for (char c : base)
        upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    for (std::string_view fixed : {"CON", "PRN", "AUX", "NUL"}) {
        if (upper == fixed)
            return true;
    }
    if (upper.size() < 4 || (!upper.starts_with("COM") && !upper.starts_with("LPT")))
        return false;
    // What follows the prefix must be one digit: "com1.old" gives "1" and matches, "COM10" gives
    // "10" and does not. The superscript digits take two bytes in UTF-8, so they are compared as
    // strings.
    std::string_view digit = std::string_view(upper).substr(3);
    if (digit.size() == 1)
        return digit[0] >= '0' && digit[0] <= '9';
    return digit == "\u00B9" || digit == "\u00B2" || digit == "\u00B3";
}

std::string export_file_name(std::string_view stem, int number)
{
    if (number <= 1)
        return std::string(stem) + std::string(k_extension);
    std::string base(without_trailing_json(std::string(stem) + std::string(k_extension)));
    return base + " (" + std::to_string(number) + ")" + std::string(k_extension);
}

ExportResult save_export(const std::filesystem::path& folder, std::string_view nazev, std::string_view obsah,
                         bool device_names)
{
    if (obsah.size() > k_export_limit_bytes)
        return {std::nullopt, coded_error_text("interni", "export > 5 MB")};
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return {std::nullopt, io_error_text(Error::from_os(ec.value(), ec.message()))};
    std::string stem = export_stem(nazev);
    if (device_names && is_device_name(stem))
        stem = k_export_default_stem;
    // Trying to create the file is itself the test for a free name. A taken name moves on to the
    // next number, while an error ends the search at once.
    for (int n = 1; n <= k_export_last_number; ++n) {
        auto path = folder / export_file_name(stem, n);
        auto written = platforma::write_new_file(path, obsah, platforma::NewFileAccess::Shared);
        if (!written)
            return {std::nullopt, io_error_text(written.error())};
        if (written.value() == platforma::NewFile::Written)
            return {path, {}};
    }
    return {std::nullopt, internal_error_text("every name up to " + export_file_name(stem, k_export_last_number) +
                                              " is taken in " + folder.string())};
}

} // namespace zv
