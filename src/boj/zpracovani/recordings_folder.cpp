/*
 * Finds recordings in a folder by their names and deletes the old or surplus ones. Pruning works
 * on a sorted list, which is built by stepping a directory iterator from one recording to the
 * next. The time in the name, not the file's own date, decides age and order. Nothing is
 * remembered between calls, so each prune reads the folder again.
 */
#include "boj/zpracovani/recordings_folder.hpp"

#include "spolecne/desitkove.hpp"
#include "platforma/path_text.hpp"

#include <algorithm>
#include <system_error>

namespace zv {

namespace {

constexpr std::string_view name_prefix = "boj-";
constexpr std::string_view name_suffix = ".pcap";

// Deletes a file, never a folder: the listing does not look at the kind, so a
// folder named like a recording must fail here rather than vanish when empty.
bool delete_recording(const std::filesystem::path& path)
{
    std::error_code ec;
    auto status = std::filesystem::symlink_status(path, ec);
    if (ec || std::filesystem::is_directory(status))
        return false;
    return std::filesystem::remove(path, ec) && !ec;
}

} // namespace

std::optional<std::uint64_t> parse_recording_name(std::string_view name)
{
    // The size test demands at least one character between the two parts: "boj-.pcap" has exactly
    // their nine characters and is refused, while "boj-1500.pcap" hands "1500" to the decimal
    // parser.
    if (name.size() <= name_prefix.size() + name_suffix.size() || !name.starts_with(name_prefix)
        || !name.ends_with(name_suffix))
        return std::nullopt;
    return parse_decimal(name.substr(name_prefix.size(), name.size() - name_prefix.size() - name_suffix.size()));
}

std::optional<RecordingEntry> next_recording_entry(std::filesystem::directory_iterator& it)
{
    std::error_code ec;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec)
            return std::nullopt;
        const auto& entry = *it;
        auto name = platforma::unicode_file_name(entry.path());
        if (!name)
            continue;
        auto time = parse_recording_name(*name);
        if (!time)
            continue;
        // The kind as the listing gave it: a link is nobody's recording, and
        // following it would count (and prune by) its target's size.
        std::error_code kind_ec;
        if (entry.is_symlink(kind_ec) || kind_ec)
            continue;
        std::error_code size_ec;
        // An entry that is not a regular file, or whose size cannot be read, is listed with size
        // 0. On an error file_size gives the largest possible value, which would swamp the total
        // in prune_recordings().
        auto size = entry.is_regular_file(size_ec) ? entry.file_size(size_ec) : 0;
        RecordingEntry found{*time, size_ec ? 0 : size, entry.path()};
        // Moved on before returning, so the next call starts behind this entry. If that step
        // fails, this entry is still returned and the next call reports the end.
        it.increment(ec);
        if (ec)
            it = std::filesystem::directory_iterator();
        return found;
    }
    return std::nullopt;
}

std::vector<RecordingEntry> list_recordings(const std::filesystem::path& folder)
{
    std::vector<RecordingEntry> list;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec)
        return list;
    while (auto entry = next_recording_entry(it))
        list.push_back(std::move(*entry));
    // prune_recordings() deletes from the front and relies on the oldest coming first.
    std::stable_sort(list.begin(), list.end(), [](const RecordingEntry& a, const RecordingEntry& b) {
        if (a.time != b.time)
            return a.time < b.time;
        if (a.size != b.size)
            return a.size < b.size;
        return a.path < b.path;
    });
    return list;
}

void prune_recordings(const std::filesystem::path& folder, std::uint64_t now_ms, std::uint64_t reserve)
{
    auto list = list_recordings(folder);
    std::erase_if(list, [&](const RecordingEntry& e) {
        // A time ahead of the clock counts as age 0; the plain subtraction would wrap and make the
        // newest file look the oldest.
        std::uint64_t age = now_ms > e.time ? now_ms - e.time : 0;
        if (age <= recordings_max_age_ms)
            return false;
        delete_recording(e.path);
        return true;
    });

    std::uint64_t total = 0;
    for (const auto& e : list)
        total += e.size;
    // With a reserve of 524,288,000 the loop stops once the total is at most 1,623,195,648 bytes.
    // A reserve above the limit never stops it, so every entry is tried.
    for (const auto& e : list) {
        // Compared without overflow: reserve + total <= limit.
        if (reserve <= recordings_max_total_bytes && total <= recordings_max_total_bytes - reserve)
            break;
        // A file that could not be deleted stays in the total, so the next oldest is tried in its
        // place.
        if (delete_recording(e.path))
            total -= std::min(total, e.size);
    }
}

} // namespace zv
