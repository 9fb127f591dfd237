/*
 * Bounds and drains a queue of fights that the caller owns. keep_unsaved fills it,
 * unsaved_save_due gates the next try, and save_unsaved either empties it or moves retry_at
 * further away. The functions share no state beyond that UnsavedHistory and take no lock on it.
 */
#include "boj/historie/neulozene_zaznamy.hpp"

#include "boj/historie/historie_soubor.hpp"

#include <algorithm>

namespace zv {

void keep_unsaved(UnsavedHistory& unsaved, const Zaznam& record)
{
    if (!kept_by_history(record))
        return;
    const bool pvp = record.druh == "pvp";
    const auto same_kind = [&](const Zaznam& z) { return (z.druh == "pvp") == pvp; };
    // With 200 PvP records queued, the next one drops the frontmost PvP record and leaves the rest
    // alone; every druh but "pvp" shares the second cap.
    if (static_cast<std::size_t>(std::count_if(unsaved.records.begin(), unsaved.records.end(), same_kind))
        >= history_cap_per_kind) {
        unsaved.records.erase(std::find_if(unsaved.records.begin(), unsaved.records.end(), same_kind));
        ++unsaved.dropped;
    }
    unsaved.records.push_back(record);
}

bool unsaved_save_due(const UnsavedHistory& unsaved, std::uint64_t instant)
{
    return !unsaved.records.empty() && instant >= unsaved.retry_at;
}

Result<void> save_unsaved(UnsavedHistory& unsaved, const std::filesystem::path& history_file, std::uint64_t instant)
{
    if (unsaved.records.empty())
        return {};
    auto saved = save_history_records(history_file, unsaved.records);
    if (saved) {
        unsaved.records.clear();
        unsaved.backoff_ms = 0;
        unsaved.retry_at = 0;
        return saved;
    }
    // Repeated failures wait 1,000, 2,000, 4,000 and so on to 32,000 ms, then 60,000, as 64,000 is
    // capped.
    unsaved.backoff_ms = unsaved.backoff_ms == 0 ? history_retry_first_ms
                                                 : std::min(unsaved.backoff_ms * 2, history_retry_max_ms);
    unsaved.retry_at = instant + unsaved.backoff_ms;
    return saved;
}

} // namespace zv
