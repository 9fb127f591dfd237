// The item records of the inventory payloads. Records carry no length, so
// every position is tried; the soulbind block is looked for behind each.
#include "boj/vybava/equipment_tracker.hpp"

#include <algorithm>

namespace zv {

namespace {

constexpr std::size_t min_record = 31;
constexpr std::size_t soulbind_from = 40;
constexpr std::uint8_t max_level = 30;

bool in_range(std::uint32_t id, std::uint32_t low, std::uint32_t high) { return id >= low && id <= high; }

bool acceptable_name(Payload payload, std::size_t start, std::size_t length)
{
    if (payload[start] < 0x41)
        return false;
    for (std::size_t i = start; i < start + length; ++i)
        if (payload[i] < 0x21 || payload[i] == 0x7F)
            return false;
    return true;
}

// The offset right after the name text, relative to the record.
std::size_t after_name(Payload payload, std::size_t j)
{
    const std::size_t first = payload[j + 26];
    if (first >= 1 && first <= 24) {
        if (j + 27 + first > payload.size())
            return 27;
        if (acceptable_name(payload, j + 27, first))
            return 27 + first;
    }
    const std::size_t second = payload[j + 27];
    if (second >= 1 && second <= 24 && j + 28 + second <= payload.size() && acceptable_name(payload, j + 28, second))
        return 28 + second;
    return 27;
}

std::optional<EquipmentItem> read_record(Payload payload, std::size_t j)
{
    if (payload[j] != 0x01)
        return std::nullopt;
    EquipmentItem item;
    item.item_id = *u32_at(payload, j + 9);
    const std::uint64_t amount = *u64_at(payload, j + 13);
    if (item.item_id < 1'000'000 || amount < 1 || amount > 99'999)
        return std::nullopt;
    item.serial = *u64_at(payload, j + 1);
    item.container = payload[j + 21];
    item.slot = *u32_at(payload, j + 22);
    const std::size_t e = j + after_name(payload, j);
    std::uint8_t level = 0;
    for (std::size_t at = e + 8; at <= e + 10; ++at) {
        if (at >= payload.size())
            return std::nullopt;
        level = payload[at];
        if (level != 0)
            break;
    }
    if (level > max_level)
        return std::nullopt;
    item.level = level;
    return item;
}

// The length of the soulbind block starting at `a`, 0 when none starts there.
std::size_t soulbind_block_length(Payload payload, std::size_t a)
{
    const std::size_t n = payload[a];
    if (n < 1 || n > 8 || a + 2 + 12 * n > payload.size())
        return 0;
    std::uint16_t ids[8];
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t id = *u16_at(payload, a + 1 + 6 * i);
        const std::uint32_t value = *u32_at(payload, a + 3 + 6 * i);
        if (id < 1 || id > 1023 || value < 1 || value > 99'999)
            return 0;
        if (std::find(ids, ids + i, id) != ids + i)
            return 0;
        ids[i] = id;
    }
    if (payload[a + 1 + 6 * n] != n)
        return 0;
    const std::size_t zeros = a + 2 + 6 * n;
    for (std::size_t i = 0; i < n; ++i)
        if (*u16_at(payload, zeros + 6 * i) != ids[i] || *u32_at(payload, zeros + 2 + 6 * i) != 0)
            return 0;
    return 2 + 12 * n;
}

std::vector<SoulbindStat> soulbind_stats(Payload payload, std::size_t a)
{
    std::vector<SoulbindStat> stats(payload[a]);
    for (std::size_t i = 0; i < stats.size(); ++i)
        stats[i] = SoulbindStat{*u16_at(payload, a + 1 + 6 * i), *u32_at(payload, a + 3 + 6 * i)};
    return stats;
}

// Block lengths are known per position once, so each record's search is a
// walk over the valid blocks of its range: a block that runs past the range
// starts within its last 98 bytes, which keeps every search short.
class SoulbindIndex {
public:
    explicit SoulbindIndex(Payload payload) : m_length(payload.size()), m_next(payload.size() + 1, payload.size())
    {
        for (std::size_t a = 0; a < payload.size(); ++a)
            m_length[a] = soulbind_block_length(payload, a);
        for (std::size_t a = payload.size(); a-- > 0;)
            m_next[a] = m_length[a] ? a : m_next[a + 1];
    }

    // The first block at or after `from` that ends by `end`.
    std::optional<std::size_t> first_within(std::size_t from, std::size_t end) const
    {
        for (std::size_t a = m_next[std::min(from, m_next.size() - 1)]; a < end; a = m_next[a + 1])
            if (a + m_length[a] <= end)
                return a;
        return std::nullopt;
    }

private:
    std::vector<std::size_t> m_length;
    std::vector<std::size_t> m_next;
};

} // namespace

std::vector<EquipmentItem> read_equipment_items(Payload payload)
{
    std::vector<EquipmentItem> items;
    std::vector<std::size_t> starts;
    if (payload.size() < min_record)
        return items;
    for (std::size_t j = 0; j + min_record <= payload.size(); ++j) {
        if (auto item = read_record(payload, j)) {
            items.push_back(std::move(*item));
            starts.push_back(j);
        }
    }
    if (items.empty())
        return items;

    const SoulbindIndex index(payload);
    std::size_t range_end = payload.size();
    for (std::size_t i = items.size(); i-- > 0;) {
        const std::size_t j = starts[i];
        if (range_end - j >= soulbind_from + 1)
            if (auto a = index.first_within(j + soulbind_from, range_end))
                items[i].soulbind = soulbind_stats(payload, *a);
        if (in_range(items[i].item_id, 100'000'000, 999'999'999))
            range_end = j;
    }
    return items;
}

} // namespace zv
