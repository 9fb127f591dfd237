#include "boj/historie/historie_soubor.hpp"

#include "boj/historie/zaznam_cteni.hpp"
#include "boj/historie/zaznam_zapis.hpp"
#include "spolecne/atomicky_zapis.hpp"
#include "spolecne/cteni_souboru.hpp"
#include "spolecne/json_strom.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>

namespace zv {

namespace {

enum class FileState { Missing, Unreadable, Read };

struct Loaded {
    std::vector<Zaznam> list;
    FileState state = FileState::Missing;
};

Loaded load_checked(const std::filesystem::path& path)
{
    Loaded out;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return out;
    out.state = FileState::Unreadable;
    auto bytes = read_whole_file(path);
    if (!bytes)
        return out;
    // The tree parser would pass over a byte-order mark; no file of ours has one.
    if (bytes->starts_with("\xEF\xBB\xBF"))
        return out;
    auto tree = parse_json_tree(*bytes);
    if (!tree || tree.value().kind != JsonNode::Kind::Array)
        return out;
    std::vector<Zaznam> list;
    for (const auto& item : tree.value().items) {
        auto record = read_history_record(item);
        if (!record)
            return out;
        list.push_back(std::move(record).value());
    }
    prune_history(list);
    out.list = std::move(list);
    out.state = FileState::Read;
    return out;
}

void sort_newest_first(std::vector<Zaznam>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const Zaznam& a, const Zaznam& b) { return a.cas_ms > b.cas_ms; });
}

// A file that exists but does not read would be replaced by the new list and
// its fights lost; it is moved aside first so the user can still recover it.
Result<void> set_aside_unreadable(const std::filesystem::path& path)
{
    auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    auto aside = path;
    aside += ".poskozeny-" + std::to_string(now_ms);
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec)
        return Error::from_os(ec.value(), ec.message());
    return {};
}

} // namespace

std::mutex& history_file_lock()
{
    static std::mutex lock;
    return lock;
}

std::vector<Zaznam> load_history(const std::filesystem::path& path)
{
    return load_checked(path).list;
}

bool kept_by_history(const Zaznam& record)
{
    return record.zabit || record.trvani_s >= history_min_duration_s;
}

void prune_history(std::vector<Zaznam>& list)
{
    std::erase_if(list, [](const Zaznam& z) { return !kept_by_history(z); });
    if (list.size() > 1)
        sort_newest_first(list);
    std::set<std::uint64_t> taken;
    for (auto& z : list) {
        // A time at the very top cannot move up; it then keeps its twin rather than wrap to 0.
        while (taken.contains(z.cas_ms) && z.cas_ms != UINT64_MAX)
            ++z.cas_ms;
        taken.insert(z.cas_ms);
    }
    if (list.size() > 1)
        sort_newest_first(list);
}

std::string serialize_history(const std::vector<Zaznam>& list)
{
    JsonWriter w;
    w.begin_array();
    for (const auto& z : list)
        serialize_history_record(w, z);
    w.end_array();
    return w.take();
}

Result<void> save_history_record(const std::filesystem::path& path, const Zaznam& record)
{
    return save_history_records(path, std::deque<Zaznam>{record});
}

Result<void> save_history_records(const std::filesystem::path& path, const std::deque<Zaznam>& oldest_first)
{
    std::lock_guard guard(history_file_lock());
    auto loaded = load_checked(path);
    auto& list = loaded.list;
    // The newest in front, as if each had been put there in its turn.
    list.insert(list.begin(), oldest_first.rbegin(), oldest_first.rend());
    prune_history(list);

    std::size_t pvp = 0, other = 0;
    std::erase_if(list, [&](const Zaznam& z) {
        auto& count = z.druh == "pvp" ? pvp : other;
        return ++count > history_cap_per_kind;
    });

    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (loaded.state == FileState::Unreadable)
        if (auto aside = set_aside_unreadable(path); !aside)
            return aside;
    return write_file_atomically(path, serialize_history(list));
}

Result<std::vector<Zaznam>> delete_history_record(const std::filesystem::path& path, std::uint64_t cas_ms)
{
    std::lock_guard guard(history_file_lock());
    auto list = load_history(path);
    auto removed = std::erase_if(list, [&](const Zaznam& z) { return z.cas_ms == cas_ms; });
    if (removed == 0)
        return list;
    if (auto written = write_file_atomically(path, serialize_history(list)); !written)
        return written.error();
    return list;
}

Result<void> clear_history(const std::filesystem::path& path)
{
    std::lock_guard guard(history_file_lock());
    std::error_code ec;
    // Only a file that is not there counts as missing; any other failure to
    // look at it goes on to the write, which then reports it.
    auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return {};
    return write_file_atomically(path, "[]");
}

} // namespace zv
