#pragma once
// Saving a page's JSON export under a clean, free file name.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

inline constexpr std::size_t k_export_limit_bytes = 5 * 1024 * 1024;
inline constexpr std::size_t k_export_stem_chars = 60;
inline constexpr int k_export_last_number = 999;
inline constexpr std::string_view k_export_default_stem = "zv-vrstva";

// The file name's stem from the page's name: trimmed, trailing ".json"s
// removed, only letters, digits, blank, "-", "." and "_" kept (at most 60),
// trimmed again without dots at either end; the default when nothing is left.
std::string export_stem(std::string_view nazev);

// CON, PRN, AUX, NUL, COM0-9 and LPT0-9 (with ¹²³ too), in any case, before
// the first dot and any trailing blanks: names Windows keeps for devices.
bool is_device_name(std::string_view stem);

// The candidate file names in order: "<stem>.json", then "<base> (2).json" to "<base> (999).json".
std::string export_file_name(std::string_view stem, int number);

struct ExportResult {
    std::optional<std::filesystem::path> file;
    std::string error_text; // when no file
};

// Checks the size, creates `folder`, and writes `obsah` into the first free
// name; an existing entry (a link too) is never written through or replaced.
ExportResult save_export(const std::filesystem::path& folder, std::string_view nazev, std::string_view obsah,
                         bool device_names);

} // namespace zv
