/*
 * Builds the log paths worth trying from the given Steam and program folders, then keeps those
 * that name a regular file. For a Steam folder, the log under the folder itself comes first,
 * followed by one for each usable library in its libraryfolders.vdf; library paths from a Wine
 * installation are translated to host paths on the way. Program folders come last. The order
 * matters because the first of several paths to the same file is the one returned. Nothing is
 * remembered between searches.
 */
#include "poe2/klient_txt_hledani.hpp"

#include "platforma/path_text.hpp"
#include "spolecne/cteni_souboru.hpp"
#include "spolecne/utf8.hpp"

#include <algorithm>
#include <set>
#include <system_error>

namespace zv {

namespace {

constexpr std::string_view path_key = "\"path\"";

std::filesystem::path log_under_library(const std::filesystem::path& library)
{
    return library / "steamapps" / "common" / "Path of Exile 2" / "logs" / "Client.txt";
}

std::filesystem::path log_under_program_folder(const std::filesystem::path& programs)
{
    return programs / "Grinding Gear Games" / "Path of Exile 2" / "logs" / "Client.txt";
}

// Text that is not valid UTF-8 is treated like an unreadable file: the library list is then
// skipped, while the log under the Steam folder itself stays a candidate.
std::optional<std::string> read_utf8_file(const std::filesystem::path& path)
{
    auto text = read_whole_file(path);
    if (!text || !is_valid_utf8(*text))
        return std::nullopt;
    return text;
}

std::string_view strip_quotes(std::string_view text)
{
    while (text.starts_with('"'))
        text.remove_prefix(1);
    while (text.ends_with('"'))
        text.remove_suffix(1);
    return text;
}

// Joins each pair once, going left to right, so four backslashes become two and a single one stays
// as it is.
std::string undo_doubled_backslashes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\')
            ++i;
    }
    return out;
}

std::optional<std::filesystem::path> library_folder(const platforma::SteamFolder& steam, const std::string& text)
{
    if (steam.wine_prefix)
        return wine_host_path(*steam.wine_prefix, text);
    // An empty library joined with the fixed folders would give a relative path, looked up from
    // the working directory.
    if (text.empty())
        return std::nullopt;
    return platforma::path_from_utf8(text);
}

} // namespace

bool names_existing_file(const std::filesystem::path& path)
{
    // With the error_code overload a path that cannot be queried counts as no file instead of
    // throwing and ending the whole search.
    std::error_code ec;
    std::filesystem::file_status status = std::filesystem::status(path, ec);
    // A FIFO or a device would block or never end as a log; only a regular file is one.
    return !ec && std::filesystem::is_regular_file(status);
}

std::vector<std::string> parse_library_folders_vdf(std::string_view text)
{
    std::vector<std::string> folders;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t newline = text.find('\n', start);
        std::string_view line = text.substr(start, newline == std::string_view::npos ? text.npos : newline - start);
        // After the last line the start is set past the end, which is what stops the loop: "a\nb"
        // has size 3, so start goes 0, 2, 4.
        start = newline == std::string_view::npos ? text.size() + 1 : newline + 1;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        line = trim_unicode_whitespace(line);
        // The key is compared with both its quotes, so a longer key that begins with the same
        // letters is not taken for it.
        if (!line.starts_with(path_key))
            continue;
        std::string_view value = strip_quotes(trim_unicode_whitespace(line.substr(path_key.size())));
        folders.push_back(undo_doubled_backslashes(value));
    }
    return folders;
}

// For example, D:\Games\Steam in prefix P becomes P/dosdevices/d:/Games/Steam. The letter is
// lowered first because the links carry lower-case names.
std::optional<std::filesystem::path> wine_host_path(const std::filesystem::path& prefix, std::string_view windows_path)
{
    if (windows_path.size() < 2 || windows_path[1] != ':')
        return std::nullopt;
    char letter = windows_path[0];
    if (letter >= 'A' && letter <= 'Z')
        letter = static_cast<char>(letter - 'A' + 'a');
    if (letter < 'a' || letter > 'z')
        return std::nullopt;
    // A drive letter followed directly by a name, as in C:Games, is relative to that drive's
    // current folder, which is not known here, so it is refused. A bare D: is accepted and gives
    // the drive itself.
    std::string_view rest = windows_path.substr(2);
    if (!rest.empty() && rest.front() != '\\' && rest.front() != '/')
        return std::nullopt;

    // Wine maps each drive through a link in dosdevices; a prefix without the
    // link still has its C: drive in drive_c.
    std::filesystem::path drive = prefix / "dosdevices" / (std::string(1, letter) + ":");
    std::error_code ec;
    // The test follows the link, so a c: link with a vanished target also falls back to drive_c.
    // Other letters have no fallback.
    if (letter == 'c' && !std::filesystem::exists(drive, ec))
        drive = prefix / "drive_c";
    std::filesystem::path host = drive;
    std::size_t start = 0;
    while (start < rest.size()) {
        std::size_t end = rest.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = rest.size();
        // Empty parts are passed over, so leading and doubled separators add nothing:
        // \Games\\Steam adds Games, then Steam.
        if (end > start)
            host /= std::string(rest.substr(start, end - start));
        start = end + 1;
    }
    return host;
}

std::vector<std::filesystem::path> client_txt_candidates(const platforma::GameSearchRoots& roots)
{
    std::vector<std::filesystem::path> candidates;
    for (const platforma::SteamFolder& steam : roots.steam_folders) {
        // Added before the list is read, so a missing list still leaves this place to try. The
        // list may name the same folder again; such repeats are removed in find_client_txt_files.
        candidates.push_back(log_under_library(steam.folder));
        std::optional<std::string> list = read_utf8_file(steam.folder / "steamapps" / "libraryfolders.vdf");
        if (!list)
            continue;
        for (const std::string& text : parse_library_folders_vdf(*list)) {
            if (std::optional<std::filesystem::path> library = library_folder(steam, text))
                candidates.push_back(log_under_library(*library));
        }
    }
    for (const std::filesystem::path& programs : roots.program_folders)
        candidates.push_back(log_under_program_folder(programs));
    return candidates;
}

std::vector<std::filesystem::path> find_client_txt_files(const platforma::GameSearchRoots& roots)
{
    std::vector<std::filesystem::path> found;
    std::set<std::string> seen;
    for (const std::filesystem::path& candidate : client_txt_candidates(roots)) {
        if (!names_existing_file(candidate))
            continue;
        // The identity serves only as the key for spotting repeats; the path returned keeps the
        // candidate's own spelling.
        if (seen.insert(platforma::path_identity(candidate)).second)
            found.push_back(candidate);
    }
    return found;
}

} // namespace zv
