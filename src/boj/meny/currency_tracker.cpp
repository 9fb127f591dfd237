/*
 * Finds currency records in raw inventory payloads and applies them to the stored objects. The
 * scan has no framing to follow, so it tries each offset and relies on the item id, serial and
 * amount to tell records from noise. The handler then stores or erases by serial, and sets the
 * view flag only when something changed.
 */
#include "boj/meny/currency_tracker.hpp"

#include "boj/meny/currency_table.hpp"

#include <utility>

namespace zv {
namespace {

// The scan runs at every byte offset; a plain inline read keeps it cheap.
template <typename T>
T little_endian_at(const std::uint8_t* bytes)
{
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<T>(bytes[i]) << (8 * i);
    return value;
}

void mark_known(CurrencyPart& c)
{
    if (!c.znamo) {
        c.znamo = true;
        c.view_changed = true;
    }
}

} // namespace

std::vector<CurrencyRecord> scan_currency_records(Payload p)
{
    std::vector<CurrencyRecord> out;
    for (std::size_t pos = 0; pos + kCurrencyRecordSize <= p.size(); ++pos) {
        const std::uint8_t* at = p.data() + pos;
        // Record layout: serial in bytes 0 to 7, item id in 8 to 11, amount in 12 to 19, flag in
        // 20. The item id is tested first because it rules out the most offsets.
        const auto item = little_endian_at<std::uint32_t>(at + 8);
        if (!is_currency_item(item))
            continue;
        const auto serial = little_endian_at<std::uint64_t>(at);
        const auto amount = little_endian_at<std::uint64_t>(at + 12);
        if (serial == 0 || amount >= kAmountLimit)
            continue;
        out.push_back({serial, item, amount, p[pos + 20]});
    }
    return out;
}

void handle_inventory(CurrencyPart& c, InventoryMessage kind, Payload p, std::int64_t time)
{
    if (kind == InventoryMessage::Full) {
        const std::uint64_t now = time > 0 ? static_cast<std::uint64_t>(time) : 0;
        // A time at or before the previous one counts as no gap, which also keeps the unsigned
        // subtraction from wrapping.
        const std::uint64_t elapsed = now > c.last_full_inventory_ms ? now - c.last_full_inventory_ms : 0;
        // The gap runs from the previous full message, not from the first part of the list. Parts
        // at 0, 6 and 12 seconds after the first therefore stay together, as each step is only 6
        // seconds.
        if (elapsed >= kFullInventoryGapMs && !c.objects.empty()) {
            c.objects.clear();
            c.view_changed = true;
        }
        c.last_full_inventory_ms = now;
        mark_known(c);
    }

    for (const CurrencyRecord& r : scan_currency_records(p)) {
        // An amount of zero means the object is gone. Erasing a serial that was not stored leaves
        // the view flag alone.
        if (r.amount != 0) {
            if (put_currency_object(c, r.serial, {r.amount, r.item_id, r.flag}))
                c.view_changed = true;
        } else if (c.objects.erase(r.serial) != 0) {
            c.view_changed = true;
        }
        mark_known(c);
    }
}

} // namespace zv
