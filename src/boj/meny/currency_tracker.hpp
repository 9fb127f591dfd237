#pragma once
// Currencies read out of the inventory messages: 4438 is the full inventory
// (possibly split over several messages), 6998 carries changes.

#include "boj/meny/currency_part.hpp"
#include "boj/zpravy/payload_reader.hpp"

#include <cstdint>
#include <vector>

namespace zv {

inline constexpr std::size_t kCurrencyRecordSize = 21;
inline constexpr std::uint64_t kAmountLimit = 1'000'000'000'000; // exclusive
// Full inventories closer together than this are parts of one list.
inline constexpr std::uint64_t kFullInventoryGapMs = 10'000;

struct CurrencyRecord {
    std::uint64_t serial = 0;
    std::uint32_t item_id = 0;
    std::uint64_t amount = 0;
    std::uint8_t flag = 0;

    bool operator==(const CurrencyRecord&) const = default;
};

// Every currency record of the payload, tried at every byte offset.
std::vector<CurrencyRecord> scan_currency_records(Payload payload);

enum class InventoryMessage { Full, Changes };
void handle_inventory(CurrencyPart& currencies, InventoryMessage kind, Payload payload, std::int64_t time);

} // namespace zv
