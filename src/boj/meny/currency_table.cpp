/*
 * Holds the fixed list of currencies with their item ids, and answers quickly whether an id
 * belongs to any of them. The view walks the table in order, while the payload scan uses a flat
 * sorted copy of the same ids, derived from the table at compile time so that the two cannot drift
 * apart.
 */
#include "boj/meny/currency_table.hpp"

#include <algorithm>

namespace zv {
namespace {

// The table's spans point into these arrays, so they need static storage. An id added here also
// reaches the sorted list.
constexpr std::uint32_t kOdyle[] = {610610013, 630610001};
constexpr std::uint32_t kOdyleFine[] = {610610014, 630610002};
constexpr std::uint32_t kOdylePure[] = {610610015, 630610003};
constexpr std::uint32_t kOdyleRadiant[] = {610610016, 630610004};
constexpr std::uint32_t kAbyss[] = {930100003};
constexpr std::uint32_t kEnergy[] = {512000014, 503700031, 532000014};
constexpr std::uint32_t kSmallEnergy[] = {512000015, 503700032, 532000001, 532000015};
constexpr std::uint32_t kShugo[] = {503700035, 532000018, 532000021};
constexpr std::uint32_t kDimension[] = {503700106, 503700107};

constexpr std::array<CurrencyKind, 9> kTable{{
    {"odyle", "Odyle", "Icon_Item_Gather_Od_L_lv2_02a.webp", false, kOdyle},
    {"odyle-fine", "Fine Odyle", "Icon_Item_Gather_Od_L_lv4_02a.webp", false, kOdyleFine},
    {"odyle-pure", "Pure Odyle", "Icon_Item_Gather_Od_L_lv4_04a.webp", false, kOdylePure},
    {"odyle-radiant", "Radiant Odyle", "Icon_Item_Gather_Od_A_u_001.webp", false, kOdyleRadiant},
    {"abyss", "Abyss Points", "Icon_abysspoint.webp", false, kAbyss},
    {"energie", "Odyle Energy", "Icon_Item_Odenergy_A_001.webp", true, kEnergy},
    {"energie-mala", "Small Odyle Energy", "Icon_Item_Odenergy_A_002.webp", true, kSmallEnergy},
    {"shugo", "Shugo Festival Reward Key", "Icon_Item_Currency_Treasure_Key_Legend_004.webp", true, kShugo},
    {"dimenze", "Dimensional Invasion Reward Key", "Icon_Currency_Treasure_Key_Legend_006.webp", true, kDimension},
}};

// The inventory scan asks at every byte offset, so the test must be cheap.
constexpr auto kSortedItems = [] {
    // The size must equal the number of ids in the table: 2+2+2+2+1+3+4+3+2 = 21. One id more
    // would write past the end, which a constant expression rejects at compile time. One fewer
    // would leave a zero in the array, and item id 0 would then count as a currency.
    std::array<std::uint32_t, 21> ids{};
    std::size_t n = 0;
    for (const CurrencyKind& k : kTable)
        for (std::uint32_t id : k.item_ids)
            ids[n++] = id;
    std::sort(ids.begin(), ids.end());
    return ids;
}();

} // namespace

std::span<const CurrencyKind> currency_table() { return kTable; }

bool is_currency_item(std::uint32_t item_id)
{
    // Two comparisons reject anything outside 503700031 to 930100003, so most random byte patterns
    // never reach the binary search.
    if (item_id < kSortedItems.front() || item_id > kSortedItems.back())
        return false;
    return std::binary_search(kSortedItems.begin(), kSortedItems.end(), item_id);
}

} // namespace zv
